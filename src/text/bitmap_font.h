#pragma once
// The bitmap font: an array of single-precision elements loaded from a memory-image file, a
// three-value header (glyphWidth, glyphHeight, glyphCount) and one image block per glyph.

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numeric/error_stop.h"
#include "numeric/run_files.h"

class BitmapFont {
public:
    // The driver's placeholder: two elements, indices 0 and 1.
    BitmapFont() : lowerBound_(0), bytes_(8, 0) {}
    // An empty font that will be loaded from the named file.
    explicit BitmapFont(std::string fileName) : BitmapFont() { fileName_ = std::move(fileName); }

    // The largest array the loader may ask for: 16384 elements, 65536 bytes.
    static constexpr int maxElements = 16384;
    // The first load only has to reach the header; this is all the room it gets.
    static constexpr int firstLoadElements = 15000;

    // The file it was loaded from, for the cause of a stop its glyphs lead to.
    const std::string& fileName() const { return fileName_; }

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
    std::string fileName_;
};

// floorToInt((w + 8) / 8) * (h + 1) * 4 + 4, in single precision.
float glyphStride(float glyphWidth, float glyphHeight);
// The last element of a font of glyphCount glyphs: roundToInt(glyphCount * stride + 4).
std::int16_t fontUpperBound(float glyphCount, float stride);
// The element where glyph k's block starts: roundToInt(k * stride - stride + 4).
std::int16_t glyphStartElement(float glyphNumber, float stride);

// The three values of a font's header as its load read them (zeros before it has).
struct FontHeader {
    float width = 0.0f;
    float height = 0.0f;
    float count = 0.0f;
};
// The cause of a stop in a step of the font's load: the header's values where they make no array,
// advice to make the file again where its content is at fault.
void explainFontStop(ErrorStop& stop, const std::string& fileName, const FontHeader& header);
template <typename Body>
decltype(auto) loadingFont(const std::string& fileName, const FontHeader& header, Body&& body) {
    try {
        return body();
    } catch (ErrorStop& stop) {
        explainFontStop(stop, fileName, header);
        throw;
    }
}

inline constexpr std::string_view makeFontAgain = "make it again with zarizuda-assets font";
// Runs body, a step that uses the font's glyphs; a stop's cause names the font's file.
template <typename Body>
decltype(auto) fromFont(const BitmapFont& font, Body&& body) {
    return readFrom(font.fileName(), makeFontAgain, std::forward<Body>(body));
}

// Reads the file twice: into a 60000-byte temporary to learn the header, then into the font,
// sized from that header.
BitmapFont loadFont(const std::string& fileName);
