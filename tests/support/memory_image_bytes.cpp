/*
 * Lays out memory-image files and zero-filled image blocks as byte arrays, with each 16-bit field
 * low byte first.
 */
#include "support/memory_image_bytes.h"

#include <algorithm>
#include <stdexcept>

std::vector<unsigned char> memoryImage(const std::vector<unsigned char>& data) {
    // A larger size would lose its high bits in the cast below, 65536 becoming 0.
    if (data.size() > 0xFFFF) throw std::invalid_argument("a memory image holds at most 65535 bytes");
    return memoryImage(data, static_cast<std::uint16_t>(data.size()));
}

std::vector<unsigned char> memoryImage(const std::vector<unsigned char>& data, std::uint16_t lengthField) {
    std::vector<unsigned char> file(memoryImageHeaderSize + data.size());
    file[0] = 0xFD;
    // Segment A000h, then offset 000Eh.
    file[1] = 0x00;
    file[2] = 0xA0;
    file[3] = 0x0E;
    file[4] = 0x00;
    file[5] = static_cast<unsigned char>(lengthField & 0xFF);
    file[6] = static_cast<unsigned char>(lengthField >> 8);
    // The data is copied whole, whatever lengthField says, so header and contents may disagree.
    std::ranges::copy(data, file.begin() + memoryImageHeaderSize);
    return file;
}

std::vector<unsigned char> imageBlock(std::uint16_t width, std::uint16_t height, std::size_t dataBytes) {
    std::vector<unsigned char> block = {
        static_cast<unsigned char>(width & 0xFF), static_cast<unsigned char>(width >> 8),
        static_cast<unsigned char>(height & 0xFF), static_cast<unsigned char>(height >> 8)};
    block.resize(4 + dataBytes, 0);
    return block;
}

// A width of 9 rounds up to 2 bytes, so 9 x 2 pixels take 2 * 4 * 2 = 16.
std::size_t planeBytes(std::size_t width, std::size_t height) { return height * 4 * ((width + 7) / 8); }
