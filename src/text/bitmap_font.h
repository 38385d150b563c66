#pragma once
// The bitmap font: an array of single-precision elements loaded from a memory-image file, a
// three-value header (glyphWidth, glyphHeight, glyphCount) and one image block per glyph.

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <vector>

class BitmapFont {
public:
    // The driver's placeholder: two elements, indices 0 and 1.
    BitmapFont() : lowerBound_(0), bytes_(8, 0) {}

    // The largest array the loader may ask for: 16384 elements, 65536 bytes.
    static constexpr int maxElements = 16384;

    int lowerBound() const { return lowerBound_; }
    int upperBound() const { return lowerBound_ + static_cast<int>(bytes_.size() / 4) - 1; }
    bool holds(int index) const;  // index within lowerBound..upperBound
    // "Subscript out of range" outside the bounds, as every access to the array is checked; the
    // error stop names `where`, the step that asked.
    float element(int index, std::source_location where = std::source_location::current()) const;
    float glyphWidth(std::source_location where = std::source_location::current()) const {
        return element(1, where);
    }
    float glyphHeight(std::source_location where = std::source_location::current()) const {
        return element(2, where);
    }
    float glyphCount(std::source_location where = std::source_location::current()) const {
        return element(3, where);
    }

    // The bytes from element `index` to the end of the array (for putting a glyph's block);
    // "Subscript out of range" outside the bounds.
    std::span<const std::uint8_t> bytesFrom(
        int index, std::source_location where = std::source_location::current()) const;

    // Used by the loader: replaces the array by elements 1..upperBound, all zero. An upper bound
    // below 1 or above maxElements is refused with "Subscript out of range", a failed allocation
    // with "Out of memory".
    void reallocate(int upperBound, std::source_location where = std::source_location::current());
    std::span<std::uint8_t> storage() { return bytes_; }
    std::span<const std::uint8_t> storage() const { return bytes_; }

private:
    std::size_t byteOffsetOf(int index, std::source_location where) const;

    int lowerBound_;
    std::vector<std::uint8_t> bytes_;
};

// floorToInt((w + 8) / 8) * (h + 1) * 4 + 4, in single precision.
float glyphStride(float glyphWidth, float glyphHeight);
// The last element of a font of glyphCount glyphs: roundToInt(glyphCount * stride + 4).
std::int16_t fontUpperBound(float glyphCount, float stride);
// The element where glyph k's block starts: roundToInt(k * stride - stride + 4).
std::int16_t glyphStartElement(float glyphNumber, float stride);

// Reads the file twice: into a 60000-byte temporary to learn the header, then into the font,
// sized from that header.
BitmapFont loadFont(const std::string& fileName);
