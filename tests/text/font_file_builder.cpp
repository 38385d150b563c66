/*
 * Builds 26-glyph test fonts in memory and saves font bytes as memory-image files. The two
 * builders share one loop that sizes the array and numbers the glyphs; the callback each passes
 * decides how large a block goes in at a slot.
 */
#include "text/font_file_builder.h"

namespace {

constexpr int glyphsForLetters = 26;

template <typename PutGlyph>
reference::FontData fontOfLetters(int glyphWidth, int glyphHeight, PutGlyph putGlyph) {
    const int stride = reference::glyphStride(glyphWidth, glyphHeight);
    // With 7 x 15 the stride is 68, so the array has 26 * 68 + 4 = 1772 elements.
    reference::FontData font(static_cast<float>(glyphWidth), static_cast<float>(glyphHeight),
                             glyphsForLetters, glyphsForLetters * stride + 4);
    // Numbers start at 1, and k % 16 wraps: P, glyph 16, gets 0 and Q gets 1.
    for (int k = 1; k <= glyphsForLetters; ++k)
        putGlyph(font, reference::glyphStart(k, stride), static_cast<std::uint8_t>(k % 16));
    return font;
}

}  // namespace

reference::FontData letterFont(int glyphWidth, int glyphHeight) {
    return fontOfLetters(glyphWidth, glyphHeight,
                         [&](reference::FontData& font, int start, std::uint8_t attribute) {
                             font.putSolidBlock(start, glyphWidth + 1, glyphHeight + 1, attribute);
                         });
}

reference::FontData dotFont(int glyphWidth, int glyphHeight) {
    return fontOfLetters(glyphWidth, glyphHeight,
                         [](reference::FontData& font, int start, std::uint8_t attribute) {
                             font.putSolidBlock(start, 1, 1, attribute);
                         });
}

std::string writeFontFile(const TemporaryDirectory& directory, const std::vector<std::uint8_t>& data,
                          const std::string& name) {
    directory.write(name, reference::memoryImage(data));
    return (directory / name).string();
}
