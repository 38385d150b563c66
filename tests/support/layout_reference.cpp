/*
 * Builds and picks apart memory-image files, four-plane image blocks and font data, one byte at a
 * time. Multi-byte fields go through the little-endian helpers, which index without a check, so
 * the callers see to it that the bytes are there. imageBlock and attributeAt both get a pixel's
 * byte and bit from placeOf, so what one writes the other finds again. Font code counts in 4-byte
 * elements numbered from 1, and elementOffset turns those numbers into byte offsets before the
 * bytes are touched.
 */
#include "support/layout_reference.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace reference {

std::uint16_t le16At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Both bytes widen to int before the shift, so 34h 12h gives 1234h.
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

float leFloatAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t bits = 0;
    // The cast to 32 bits comes before the shift, so the top byte never lands in the sign bit of
    // an int. Bytes 00 00 80 3F gather to 3F800000h, which is 1.0.
    for (std::size_t i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return std::bit_cast<float>(bits);
}

void putLe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putLeFloat(std::span<std::uint8_t> bytes, std::size_t offset, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::vector<std::uint8_t> memoryImageHeader(std::uint16_t lengthField, std::uint8_t identifier,
                                            std::uint16_t segment, std::uint16_t offset) {
    std::vector<std::uint8_t> header(memoryImageHeaderSize);
    // The fields are packed with no padding: identifier at 0, segment at 1, offset at 3, length at
    // 5. The length is written as given and held against nothing.
    header[0] = identifier;
    putLe16(header, 1, segment);
    putLe16(header, 3, offset);
    putLe16(header, 5, lengthField);
    return header;
}

std::vector<std::uint8_t> memoryImage(const std::vector<std::uint8_t>& data) {
    // The cast below keeps 16 bits, so 65536 bytes would otherwise be announced as 0.
    if (data.size() > 0xFFFF) throw std::invalid_argument("a memory image holds at most 65535 bytes");
    return memoryImage(data, static_cast<std::uint16_t>(data.size()));
}

std::vector<std::uint8_t> memoryImage(const std::vector<std::uint8_t>& data, std::uint16_t lengthField) {
    std::vector<std::uint8_t> file = memoryImageHeader(lengthField);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

std::vector<std::uint8_t> memoryImageData(std::span<const std::uint8_t> file) {
    if (file.size() < memoryImageHeaderSize)
        throw std::invalid_argument("shorter than a memory-image header");
    // Bytes 5 and 6 may be read only after the size check above.
    const std::size_t length = le16At(file, 5);
    if (file.size() < memoryImageHeaderSize + length)
        throw std::invalid_argument("shorter than its memory-image header says");
    // Bytes after the announced length are left out: 10 bytes of data under a length field of 4
    // give back the first 4.
    const auto data = file.subspan(memoryImageHeaderSize, length);
    return {data.begin(), data.end()};
}

// Rounds up to whole bytes: 8 pixels take 1 byte, 9 take 2.
std::size_t planeRowBytes(int width) { return static_cast<std::size_t>((width + 7) / 8); }

std::size_t planeBytes(int width, int height) {
    // For 9 x 2 pixels this is 2 * 4 * 2 = 16.
    return static_cast<std::size_t>(height) * 4 * planeRowBytes(width);
}

std::vector<std::uint8_t> blockWithData(int width, int height, const std::vector<std::uint8_t>& planeRows) {
    std::vector<std::uint8_t> block(blockHeaderSize);
    // Each side keeps its low 16 bits only, as the header has no room for more.
    putLe16(block, 0, static_cast<std::uint16_t>(width));
    putLe16(block, 2, static_cast<std::uint16_t>(height));
    block.insert(block.end(), planeRows.begin(), planeRows.end());
    return block;
}

std::vector<std::uint8_t> blockOfZeros(int width, int height, std::size_t dataBytes) {
    return blockWithData(width, height, std::vector<std::uint8_t>(dataBytes, 0));
}

namespace {

// Where pixel (x, y)'s bit of a plane lies in a block whose plane rows are planeRow bytes long.
struct BitPlace {
    std::size_t byte;  // from the block's first header byte
    std::uint8_t mask;
};

// A pixel row is four plane rows in turn, so y * 4 + plane plane rows lie before the wanted one.
// With 2-byte plane rows, pixel (9, 1) in plane 2 has (4 + 2) * 2 = 12 bytes before its row, so
// its byte is 4 + 12 + 1 = 17 and its mask 80h >> 1 = 40h.
BitPlace placeOf(std::size_t planeRow, int x, int y, int plane) {
    const std::size_t rowStart =
        (static_cast<std::size_t>(y) * 4 + static_cast<std::size_t>(plane)) * planeRow;
    return {blockHeaderSize + rowStart + static_cast<std::size_t>(x / 8),
            static_cast<std::uint8_t>(0x80 >> (x % 8))};
}

}  // namespace

std::vector<std::uint8_t> imageBlock(int width, int height, const std::vector<std::uint8_t>& attributes) {
    // Starting from zeros, the loop has only to set bits, and the spare ones stay clear.
    std::vector<std::uint8_t> block = blockOfZeros(width, height, planeBytes(width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // With fewer than width * height attributes, at() throws instead of reading past the
            // end.
            const std::uint8_t attribute = attributes.at(static_cast<std::size_t>(y * width + x));
            for (int plane = 0; plane < 4; ++plane) {
                const BitPlace place = placeOf(planeRowBytes(width), x, y, plane);
                if ((attribute >> plane) & 1) block[place.byte] |= place.mask;
            }
        }
    }
    return block;
}

std::vector<std::uint8_t> solidBlock(int width, int height, std::uint8_t attribute) {
    std::vector<std::uint8_t> rows;
    // Attribute 5 at width 9 gives FF FF for planes 0 and 2, and 00 00 for planes 1 and 3, in
    // every row.
    for (int y = 0; y < height; ++y)
        for (int plane = 0; plane < 4; ++plane)
            rows.insert(rows.end(), planeRowBytes(width),
                        ((attribute >> plane) & 1) != 0 ? std::uint8_t{0xFF} : std::uint8_t{0});
    return blockWithData(width, height, rows);
}

std::uint8_t attributeAt(std::span<const std::uint8_t> block, int x, int y) {
    std::uint8_t attribute = 0;
    for (int plane = 0; plane < 4; ++plane) {
        // The row length comes from the block's own width field, so the block must hold at least
        // that word. The pixel is held against the block's end, not against its sides; the caller
        // keeps x and y inside them.
        const BitPlace place = placeOf(planeRowBytes(le16At(block, 0)), x, y, plane);
        if (place.byte >= block.size()) throw std::out_of_range("the pixel lies past the block's bytes");
        if (block[place.byte] & place.mask) attribute = static_cast<std::uint8_t>(attribute | (1 << plane));
    }
    return attribute;
}

// The division drops the remainder. (w + 8) / 8 equals the plane-row bytes of w + 1 pixels, so an
// 8 x 8 glyph gives 2 * 9 * 4 + 4 = 76. That is also its block's size in bytes, but the stride
// counts elements, so glyphs lie 304 bytes apart and their blocks cannot overlap.
int glyphStride(int glyphWidth, int glyphHeight) { return (glyphWidth + 8) / 8 * (glyphHeight + 1) * 4 + 4; }

// Glyph 1 starts at element 4, just after the three header elements; with a stride of 76, glyph 2
// starts at element 80.
int glyphStart(int glyph, int stride) { return (glyph - 1) * stride + 4; }

std::size_t elementOffset(int element) { return static_cast<std::size_t>(element - 1) * 4; }

std::size_t glyphOffset(int glyph, int stride) { return elementOffset(glyphStart(glyph, stride)); }

// The array must have room for the three header elements, or setElement throws here.
FontData::FontData(float glyphWidth, float glyphHeight, float glyphCount, int elements)
    : bytes_(static_cast<std::size_t>(elements) * 4, 0) {
    setElement(1, glyphWidth);
    setElement(2, glyphHeight);
    setElement(3, glyphCount);
}

FontData FontData::solidGlyphs(int glyphWidth, int glyphHeight, int count, std::uint8_t attribute) {
    const int stride = glyphStride(glyphWidth, glyphHeight);
    FontData font(static_cast<float>(glyphWidth), static_cast<float>(glyphHeight), static_cast<float>(count),
                  count * stride + 4);
    // The block is one pixel wider and higher than the glyph's nominal sides, as the stride
    // already allows for.
    const std::vector<std::uint8_t> block = solidBlock(glyphWidth + 1, glyphHeight + 1, attribute);
    for (int k = 1; k <= count; ++k) font.putBlock(glyphStart(k, stride), block);
    return font;
}

void FontData::setElement(int element, float value) {
    if (elementOffset(element) + 4 > bytes_.size()) throw std::out_of_range("no such font element");
    putLeFloat(bytes_, elementOffset(element), value);
}

void FontData::putBlock(int start, const std::vector<std::uint8_t>& block) {
    const std::size_t at = elementOffset(start);
    // The start is in elements and the block's size in bytes, so the two are compared in bytes; a
    // block may end exactly where the data ends.
    if (at + block.size() > bytes_.size()) throw std::out_of_range("the block runs past the font's elements");
    std::ranges::copy(block, bytes_.begin() + static_cast<std::ptrdiff_t>(at));
}

void FontData::putSolidBlock(int start, int blockWidth, int blockHeight, std::uint8_t attribute) {
    putBlock(start, solidBlock(blockWidth, blockHeight, attribute));
}

}  // namespace reference
