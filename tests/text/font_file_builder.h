#pragma once
// Fonts for the tests, built in memory: an array of 4-byte elements with the three-value header
// and solid glyph blocks at chosen elements, wrapped in a memory-image file.

#include <cstdint>
#include <string>
#include <vector>

#include "support/memory_image_bytes.h"
#include "support/temporary_directory.h"

class FontData {
public:
    // An array of `elements` zeroed elements whose elements 1..3 hold the header.
    FontData(float glyphWidth, float glyphHeight, float glyphCount, int elements);

    void setElement(int index, float value);
    // An image block of blockWidth x blockHeight pixels, all of `attribute`, at element `start`.
    void putSolidBlock(int start, int blockWidth, int blockHeight, std::uint8_t attribute);

    const std::vector<unsigned char>& bytes() const { return bytes_; }

private:
    std::vector<unsigned char> bytes_;
};

// 26 letter glyphs of (w + 1) x (h + 1) pixels at their slots; glyph k has attribute k mod 16,
// so letters A to O have attributes 1 to 15.
FontData letterFont(int glyphWidth, int glyphHeight);
// The same addressing, but glyph k is a single pixel of attribute k mod 16: where each glyph
// lands shows as one pixel.
FontData dotFont(int glyphWidth, int glyphHeight);

// Writes the data as a memory-image file into the directory and returns its full name.
std::string writeFontFile(const TemporaryDirectory& directory, const std::vector<unsigned char>& data,
                          const std::string& name = "obli.fnt");
