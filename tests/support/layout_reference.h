#pragma once
// The intro's file layouts written out once for the tests, on their own: nothing here comes from
// the intro's or the tools' code, so a test that checks that code against these catches a fault in
// either copy. Fonts' and pictures' files the build did not make are built here, byte by byte, and
// the ones it made are read back here.
//
// - Little-endian fields: 16-bit words and single-precision reals, lowest byte first.
// - A memory-image file: FDh, a segment and an offset word (where the maker's memory held the
//   data; readers ignore them), a length word, then that many bytes of data.
// - An image block: width and height words, then each row as four plane rows of (width + 7) / 8
//   bytes, plane 0 first, the leftmost pixel in bit 7; plane p holds bit p of the attribute.
// - A font's data: an array of 4-byte elements numbered from 1; elements 1 to 3 hold the glyph
//   width w, height h and count as reals, glyph k's block of (w + 1) x (h + 1) pixels starts at
//   element (k - 1) * stride + 4, where stride = floor((w + 8) / 8) * (h + 1) * 4 + 4.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace reference {

std::uint16_t le16At(std::span<const std::uint8_t> bytes, std::size_t offset);
float leFloatAt(std::span<const std::uint8_t> bytes, std::size_t offset);
void putLe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value);
void putLeFloat(std::span<std::uint8_t> bytes, std::size_t offset, float value);

// ---- The memory-image file --------------------------------------------------------------------

inline constexpr std::size_t memoryImageHeaderSize = 7;
inline constexpr std::uint8_t memoryImageIdentifier = 0xFD;

// The seven header bytes; by default those of data saved from A000:0000.
std::vector<std::uint8_t> memoryImageHeader(std::uint16_t lengthField,
                                            std::uint8_t identifier = memoryImageIdentifier,
                                            std::uint16_t segment = 0xA000, std::uint16_t offset = 0);
// The header, then the data: with a length field that says the data's size (at most 65535), or
// any other.
std::vector<std::uint8_t> memoryImage(const std::vector<std::uint8_t>& data);
std::vector<std::uint8_t> memoryImage(const std::vector<std::uint8_t>& data, std::uint16_t lengthField);
// The data of a memory-image file, as long as its length field says; throws when the file is
// shorter than that.
std::vector<std::uint8_t> memoryImageData(std::span<const std::uint8_t> file);

// ---- The image block ------------------------------------------------------------------------

inline constexpr std::size_t blockHeaderSize = 4;

std::size_t planeRowBytes(int width);
// The bytes of the four planes of every row of a block of that size, its header not counted.
std::size_t planeBytes(int width, int height);

// The header, then `planeRows` as they stand (of any length, as a test needs).
std::vector<std::uint8_t> blockWithData(int width, int height, const std::vector<std::uint8_t>& planeRows);
// The header, then dataBytes zero bytes.
std::vector<std::uint8_t> blockOfZeros(int width, int height, std::size_t dataBytes);
// The block of these attributes, one a pixel row by row; the spare bits of each plane row clear.
std::vector<std::uint8_t> imageBlock(int width, int height, const std::vector<std::uint8_t>& attributes);
// A block of one attribute: every bit of a plane row set or clear, the spare bits too.
std::vector<std::uint8_t> solidBlock(int width, int height, std::uint8_t attribute);
// The attribute of pixel (x, y) of the block at the start of `block`.
std::uint8_t attributeAt(std::span<const std::uint8_t> block, int x, int y);

// ---- The font's data ------------------------------------------------------------------------

// In elements, for whole-number sides.
int glyphStride(int glyphWidth, int glyphHeight);
// The element glyph k's block starts at.
int glyphStart(int glyph, int stride);
// Where element `element` starts, in bytes from the start of the data.
std::size_t elementOffset(int element);
// Where glyph k's block starts, in bytes from the start of the data.
std::size_t glyphOffset(int glyph, int stride);

// A font's data in memory: an array of zeroed elements with the header in elements 1 to 3.
class FontData {
public:
    FontData(float glyphWidth, float glyphHeight, float glyphCount, int elements);
    // `count` glyphs of whole-number sides: the count * stride + 4 elements they take, every
    // glyph a solid block of (w + 1) x (h + 1) pixels of `attribute`.
    static FontData solidGlyphs(int glyphWidth, int glyphHeight, int count, std::uint8_t attribute);

    void setElement(int element, float value);
    // A block's bytes from element `start` on.
    void putBlock(int start, const std::vector<std::uint8_t>& block);
    void putSolidBlock(int start, int blockWidth, int blockHeight, std::uint8_t attribute);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace reference
