#include "text/font_file_builder.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace {

constexpr int glyphsForLetters = 26;

// The addressing worked out in whole numbers, apart from the code under test.
int strideOf(int glyphWidth, int glyphHeight) { return (glyphWidth + 8) / 8 * (glyphHeight + 1) * 4 + 4; }
int startOf(int glyph, int stride) { return (glyph - 1) * stride + 4; }

template <typename PutGlyph>
FontData fontOfLetters(int glyphWidth, int glyphHeight, PutGlyph putGlyph) {
    const int stride = strideOf(glyphWidth, glyphHeight);
    FontData font(static_cast<float>(glyphWidth), static_cast<float>(glyphHeight), glyphsForLetters,
                  glyphsForLetters * stride + 4);
    for (int k = 1; k <= glyphsForLetters; ++k)
        putGlyph(font, startOf(k, stride), static_cast<std::uint8_t>(k % 16));
    return font;
}

}  // namespace

FontData::FontData(float glyphWidth, float glyphHeight, float glyphCount, int elements)
    : bytes_(static_cast<std::size_t>(elements) * 4, 0) {
    setElement(1, glyphWidth);
    setElement(2, glyphHeight);
    setElement(3, glyphCount);
}

void FontData::setElement(int index, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const auto offset = static_cast<std::size_t>(index - 1) * 4;
    for (std::size_t i = 0; i < 4; ++i) bytes_.at(offset + i) = static_cast<unsigned char>(bits >> (8 * i));
}

void FontData::putSolidBlock(int start, int blockWidth, int blockHeight, std::uint8_t attribute) {
    const auto bytesPerPlaneRow = static_cast<std::size_t>((blockWidth + 7) / 8);
    std::size_t at = static_cast<std::size_t>(start - 1) * 4;
    bytes_.at(at++) = static_cast<unsigned char>(blockWidth & 0xFF);
    bytes_.at(at++) = static_cast<unsigned char>(blockWidth >> 8);
    bytes_.at(at++) = static_cast<unsigned char>(blockHeight & 0xFF);
    bytes_.at(at++) = static_cast<unsigned char>(blockHeight >> 8);
    for (int row = 0; row < blockHeight; ++row)
        for (int plane = 0; plane < 4; ++plane)
            for (std::size_t b = 0; b < bytesPerPlaneRow; ++b)
                bytes_.at(at++) = ((attribute >> plane) & 1) != 0 ? 0xFF : 0x00;
}

FontData letterFont(int glyphWidth, int glyphHeight) {
    return fontOfLetters(glyphWidth, glyphHeight, [&](FontData& font, int start, std::uint8_t attribute) {
        font.putSolidBlock(start, glyphWidth + 1, glyphHeight + 1, attribute);
    });
}

FontData dotFont(int glyphWidth, int glyphHeight) {
    return fontOfLetters(glyphWidth, glyphHeight, [](FontData& font, int start, std::uint8_t attribute) {
        font.putSolidBlock(start, 1, 1, attribute);
    });
}

std::string writeFontFile(const TemporaryDirectory& directory, const std::vector<unsigned char>& data,
                          const std::string& name) {
    directory.write(name, memoryImage(data));
    return (directory / name).string();
}
