/*
 * Checks text drawing pixel by pixel on a surface filled with one background attribute. A test
 * writes a font built in memory to a file, loads it back, draws, and compares boxes, rows or the
 * whole surface. Tests that look for untouched pixels paint the background first, because the row
 * and whole-surface helpers tell drawn pixels from untouched ones by that fill alone.
 */
#include "text/text_line_renderer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "display/display_surface.h"
#include "support/error_matchers.h"
#include "support/temporary_directory.h"
#include "text/font_file_builder.h"

namespace {

constexpr std::uint8_t background = 7;

// (column, attribute) of every pixel of a row that is not the background.
using Marks = std::vector<std::pair<int, int>>;

class TextDrawing : public ::testing::Test {
protected:
    void useFont(const reference::FontData& data) { font = loadFont(writeFontFile(directory, data.bytes())); }

    void paintBackground() {
        surface.fillBox(PointI{0, 0}, PointI{639, 479}, background);
        // Taken after the fill, so a later unchanged() compares with the plain background and not
        // with an earlier drawing.
        before = surface.attributes();
    }
    bool unchanged() const { return surface.attributes() == before; }

    Marks marksInRow(int y) const {
        Marks marks;
        for (int x = 0; x < DisplaySurface::width; ++x) {
            const int attribute = surface.attributeAt(x, y);
            if (attribute != background) marks.emplace_back(x, attribute);
        }
        return marks;
    }

    // Whether every pixel of columns x0..x1, rows y0..y1 has the attribute.
    bool boxIs(int x0, int y0, int x1, int y1, int attribute) const {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (surface.attributeAt(x, y) != attribute) return false;
        return true;
    }

    TemporaryDirectory directory;
    DisplaySurface surface;
    BitmapFont font;
    DisplaySurface::Attributes before{};
};

TEST_F(TextDrawing, UpperAndLowerCaseDrawTheSameGlyphs) {
    useFont(letterFont(7, 15));  // 8 x 16 glyphs, advance 9; glyph k has attribute k
    paintBackground();
    drawTextAt(surface, font, 100.0f, 50.0f, "abc");
    const DisplaySurface::Attributes lowerCase = surface.attributes();
    // Drawing starts one advance to the right of the given x: 100 + 9 = 109, and the next glyphs
    // follow 9 pixels apart.
    EXPECT_TRUE(boxIs(109, 50, 116, 65, 1));
    EXPECT_TRUE(boxIs(118, 50, 125, 65, 2));
    EXPECT_TRUE(boxIs(127, 50, 134, 65, 3));
    EXPECT_EQ(marksInRow(50).size(), 3u * 8u);
    EXPECT_TRUE(marksInRow(49).empty());
    EXPECT_TRUE(marksInRow(66).empty());

    paintBackground();
    drawTextAt(surface, font, 100.0f, 50.0f, "ABC");
    EXPECT_EQ(surface.attributes(), lowerCase);
}

TEST_F(TextDrawing, GlyphsReplaceWhatTheyCoverBlackPixelsIncluded) {
    useFont(letterFont(7, 15));
    paintBackground();
    drawTextAt(surface, font, 100.0f, 50.0f, "p");  // glyph 16, attribute 0
    // 0 differs from the background 7, so if zero pixels were skipped this box would still hold 7.
    EXPECT_TRUE(boxIs(109, 50, 116, 65, 0));
    EXPECT_EQ(marksInRow(50).size(), 8u);
}

TEST_F(TextDrawing, SpacesDrawBlackBoxesOneAdvanceApart) {
    useFont(letterFont(15, 15));  // advance 17, wider than the 11-pixel box
    paintBackground();
    drawTextAt(surface, font, 100.0f, 50.0f, "   ");
    Marks expected;
    // The first box starts at 100 + 17 = 117 and the others follow 17 pixels apart; left + 10 is
    // the last of 11 columns.
    for (const int left : {117, 134, 151})
        for (int x = left; x <= left + 10; ++x) expected.emplace_back(x, 0);
    EXPECT_EQ(marksInRow(50), expected);
    EXPECT_EQ(marksInRow(65), expected);
    EXPECT_TRUE(marksInRow(49).empty());
    EXPECT_TRUE(marksInRow(66).empty());
}

TEST_F(TextDrawing, CentredGlyphsOfAnOddAdvanceRoundTiesToEven) {
    useFont(dotFont(9, 15));  // advance 11; each glyph one pixel of attribute k
    paintBackground();
    // The glyphs start at 303.5, 314.5, 325.5, 336.5 and 347.5 and go to the even neighbour;
    // rounding halves up would give 315 and 337 for the second and fourth.
    drawCentredLine(surface, font, "abcde", 233.0f);
    // x0 = 320 - 5 * 11 / 2 = 292.5, so every glyph lands on a half pixel.
    EXPECT_EQ(marksInRow(233), (Marks{{304, 1}, {314, 2}, {326, 3}, {336, 4}, {348, 5}}));
}

TEST_F(TextDrawing, CentredLineIsDrawnInPixelsAndLeavesTheWindowReset) {
    useFont(dotFont(9, 15));
    paintBackground();
    // If this window stayed on, a pixel position such as 325.5 would lie far outside its range of
    // -1 to 1.
    surface.setWindow(-1.0f, -1.0f, 1.0f, 1.0f);
    drawCentredLine(surface, font, "a", 10.0f);
    EXPECT_FALSE(surface.windowOn());
    // x0 = 320 - 11 / 2 = 314.5; the glyph at 325.5 rounds to 326.
    EXPECT_EQ(marksInRow(10), (Marks{{326, 1}}));
}

TEST_F(TextDrawing, AnEmptyTextDrawsNothingButStillResetsTheWindow) {
    useFont(letterFont(7, 15));
    paintBackground();
    surface.setWindow(0.0f, 0.0f, 10.0f, 10.0f);
    drawCentredLine(surface, font, "", 233.0f);
    EXPECT_FALSE(surface.windowOn());
    EXPECT_TRUE(unchanged());
}

TEST_F(TextDrawing, CharactersOtherThanLettersAndSpacesDrawNothing) {
    useFont(dotFont(9, 15));
    paintBackground();
    // The characters @, [, ` and { are the direct neighbours of A, Z, a and z, so a letter range
    // that is one too wide shows up here.
    drawTextAt(surface, font, 100.0f, 50.0f, "0.!@[`{~\x80");
    EXPECT_TRUE(unchanged());
    drawTextAt(surface, font, 100.0f, 50.0f, "a1b");
    // The digit draws nothing but still takes an advance: a is at 111, the digit's place is 122,
    // and b is at 133.
    EXPECT_EQ(marksInRow(50), (Marks{{111, 1}, {133, 2}}));
}

TEST_F(TextDrawing, ALetterTheFontHasNoGlyphForStops) {
    // Two glyphs of stride 68: elements 1..140. Glyph 3 would start at the last element, which
    // holds no block; glyph 26 would start far outside the array.
    reference::FontData twoGlyphs(7.0f, 15.0f, 2.0f, 140);
    twoGlyphs.putSolidBlock(4, 8, 16, 1);
    twoGlyphs.putSolidBlock(72, 8, 16, 2);
    useFont(twoGlyphs);
    paintBackground();
    drawTextAt(surface, font, 100.0f, 50.0f, "ab");
    EXPECT_TRUE(boxIs(118, 50, 125, 65, 2));
    EXPECT_ERROR_STOP(drawTextAt(surface, font, 100.0f, 50.0f, "c"), "Illegal function call");
    EXPECT_ERROR_STOP(drawTextAt(surface, font, 100.0f, 50.0f, "z"), "Illegal function call");
}

TEST_F(TextDrawing, AGlyphThatLeavesTheSurfaceStops) {
    useFont(letterFont(7, 15));
    // Column 639 is the last: 624 + 9 = 633 starts an 8-pixel glyph that ends at 640.
    EXPECT_ERROR_STOP(drawTextAt(surface, font, 624.0f, 50.0f, "a"), "Illegal function call");  // 633..640
    EXPECT_ERROR_STOP(drawTextAt(surface, font, 100.0f, 465.0f, "a"),
                      "Illegal function call");      // rows 465..480
    drawTextAt(surface, font, 623.0f, 464.0f, "a");  // 632..639, rows 464..479: just fits
    EXPECT_TRUE(boxIs(632, 464, 639, 479, 1));
}

}  // namespace
