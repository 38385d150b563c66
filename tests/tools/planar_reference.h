#pragma once
// The intro's file layouts written out independently of the asset tool, to check its output
// byte for byte: image blocks, memory-image files and little-endian fields.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline std::uint16_t le16At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline float leFloatAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return std::bit_cast<float>(bits);
}

// Width, height, then per row the four plane rows of ceil(width / 8) bytes, plane 0 first,
// leftmost pixel in bit 7.
inline std::vector<std::uint8_t> referenceImageBlock(int width, int height,
                                                     const std::vector<std::uint8_t>& indices) {
    const auto planeRow = static_cast<std::size_t>((width + 7) / 8);
    std::vector<std::uint8_t> block{
        static_cast<std::uint8_t>(width & 0xFF), static_cast<std::uint8_t>(width >> 8),
        static_cast<std::uint8_t>(height & 0xFF), static_cast<std::uint8_t>(height >> 8)};
    for (int y = 0; y < height; ++y) {
        for (int plane = 0; plane < 4; ++plane) {
            std::vector<std::uint8_t> row(planeRow, 0);
            for (int x = 0; x < width; ++x) {
                if ((indices[static_cast<std::size_t>(y * width + x)] >> plane) & 1) {
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
            block.insert(block.end(), row.begin(), row.end());
        }
    }
    return block;
}

// Saved from A000:0000, which readers must not care about.
inline std::vector<std::uint8_t> referenceMemoryImage(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> file(7 + data.size(), 0);
    file[0] = 0xFD;
    file[2] = 0xA0;
    file[5] = static_cast<std::uint8_t>(data.size() & 0xFF);
    file[6] = static_cast<std::uint8_t>(data.size() >> 8);
    std::copy(data.begin(), data.end(), file.begin() + 7);
    return file;
}

// The data of a memory-image file: after the 7-byte header, as long as its length word says.
inline std::vector<std::uint8_t> memoryImageData(const std::vector<std::uint8_t>& file) {
    const std::size_t length = le16At(file, 5);
    return {file.begin() + 7, file.begin() + 7 + static_cast<std::ptrdiff_t>(length)};
}

// Font data as the intro lays it out: the header (w, h, count), then glyph k's block of
// (w + 1) x (h + 1) pixels at element (k - 1) * stride + 4, with every pixel `attribute`.
inline std::vector<std::uint8_t> referenceFontData(int w, int h, int count, std::uint8_t attribute = 9) {
    const int stride = (w + 8) / 8 * (h + 1) * 4 + 4;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(4 * (count * stride + 4)), 0);
    const float header[3] = {static_cast<float>(w), static_cast<float>(h), static_cast<float>(count)};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto bits = std::bit_cast<std::uint32_t>(header[i]);
        for (std::size_t b = 0; b < 4; ++b) data[4 * i + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    const std::vector<std::uint8_t> block = referenceImageBlock(
        w + 1, h + 1, std::vector<std::uint8_t>(static_cast<std::size_t>((w + 1) * (h + 1)), attribute));
    for (int k = 1; k <= count; ++k)
        std::copy(block.begin(), block.end(), data.begin() + 12 + 4 * (k - 1) * stride);
    return data;
}

// A 6-bit palette component as the tool puts it in a PNG.
inline std::uint8_t eightBit(int sixBit) { return static_cast<std::uint8_t>((sixBit * 255 + 31) / 63); }
