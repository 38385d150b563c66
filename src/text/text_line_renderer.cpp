#include "text/text_line_renderer.h"

#include "display/display_surface.h"
#include "numeric/file_causes.h"
#include "numeric/numeric_conventions.h"

namespace {

constexpr float centreColumn = 320.0f;
// A space is an 11 x 16 box of attribute 0 from its point, whatever the font's size.
constexpr float blankBoxWidth = 10.0f;
constexpr float blankBoxHeight = 15.0f;
constexpr std::int16_t blankAttribute = 0;

float advanceOf(const BitmapFont& font) { return font.glyphWidth() + 2.0f; }

unsigned char upperCased(char character) {
    const auto code = static_cast<unsigned char>(character);
    return (code >= 'a' && code <= 'z') ? static_cast<unsigned char>(code - ('a' - 'A')) : code;
}

bool isLetter(unsigned char upperCasedCode) { return upperCasedCode >= 'A' && upperCasedCode <= 'Z'; }

void drawBlank(DisplaySurface& surface, float x, float y) {
    surface.fillBox(PointF{x, y}, PointF{x + blankBoxWidth, y + blankBoxHeight}, blankAttribute);
}

}  // namespace

void drawCentredLine(DisplaySurface& surface, const BitmapFont& font, std::string_view text, float y) {
    // Text is always placed in pixels, whatever window the caller had set.
    surface.resetWindow();
    const auto length = static_cast<float>(text.size());
    const float x0 = centreColumn - length * advanceOf(font) / 2.0f;
    drawTextAt(surface, font, x0, y, text);
}

void drawTextAt(DisplaySurface& surface, const BitmapFont& font, float x0, float y, std::string_view text) {
    const float advance = advanceOf(font);
    // x0 lies one advance left of the first character.
    for (std::size_t i = 1; i <= text.size(); ++i) {
        const float x = static_cast<float>(i) * advance + x0;
        const unsigned char code = upperCased(text[i - 1]);
        if (code == ' ') {
            drawBlank(surface, x, y);
        } else if (isLetter(code)) {
            // Glyphs 1 to 26 are A to Z.
            drawGlyph(surface, x, y, font, static_cast<float>(code - 64));
        }
        // Anything else has no glyph in the font and leaves its cell as it was.
    }
}

void drawGlyph(DisplaySurface& surface, float x, float y, const BitmapFont& font, float glyph) {
    const float stride = glyphStride(font.glyphWidth(), font.glyphHeight());
    const std::int16_t start = glyphStartElement(glyph, stride);
    // A glyph the font does not hold (a font of fewer glyphs) is a put outside the font's array;
    // the block is never read from memory that is not the font's.
    if (!font.holds(start)) stopWithError(errors::illegalFunctionCall, missingLetterCause(font));
    glyphPut(font, glyph, [&] { surface.putBlock(PointF{x, y}, font.bytesFrom(start), PutAction::Copy); });
}

namespace {

float glyphCountOf(const BitmapFont& font) { return font.holds(3) ? font.element(3) : 0.0f; }

}  // namespace

void explainGlyphStop(ErrorStop& stop, const BitmapFont& font, float glyphNumber) {
    // A glyph past the font's count is read from what follows the font's last glyph.
    if (glyphNumber > glyphCountOf(font)) stop.replaceCause(missingLetterCause(font));
    stop.nameFile(font.fileName());
    stop.adviseOnContent(makeFontAgain);
}

StopCause missingLetterCause(const BitmapFont& font) {
    const float count = glyphCountOf(font);
    return {font.fileName(),
            formatted("holds %g glyphs, but the credits need all 26 letters A to Z", double{count}),
            "add the missing letters up to Z"};
}
