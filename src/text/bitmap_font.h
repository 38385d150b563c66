#pragma once
// The bitmap font: an array of single-precision elements loaded from a memory-image file, a
// three-value header (glyphWidth, glyphHeight, glyphCount) and one image block per glyph.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class BitmapFont {
public:
    // The driver's placeholder: two elements, indices 0 and 1.
    BitmapFont() : lowerBound_(0), bytes_(8, 0) {}

    int lowerBound() const { return lowerBound_; }
    int upperBound() const { return lowerBound_ + static_cast<int>(bytes_.size() / 4) - 1; }
    float element(int index) const;  // index within the bounds
    float glyphWidth() const { return element(1); }
    float glyphHeight() const { return element(2); }
    float glyphCount() const { return element(3); }

    // The bytes from element `index` to the end of the array (for putting a glyph's block).
    std::span<const std::uint8_t> bytesFrom(int index) const;

    // Used by the loader: replaces the array by elements 1..upperBound, all zero.
    void reallocate(int upperBound);
    std::span<std::uint8_t> storage() { return bytes_; }
    std::span<const std::uint8_t> storage() const { return bytes_; }

private:
    int lowerBound_;
    std::vector<std::uint8_t> bytes_;
};

// floorToInt((w + 8) / 8) * (h + 1) * 4 + 4, in single precision.
float glyphStride(float glyphWidth, float glyphHeight);

void loadFont(const std::string& fileName, BitmapFont& font);
