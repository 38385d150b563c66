// font and font2png: the glyph text sheet to a font file, and a font file to a PNG sheet.

#include <gtest/gtest.h>

#include <sstream>

#include "asset_tool_runner.h"
#include "png_fixture.h"
#include "support/layout_reference.h"
#include "support/temporary_directory.h"

namespace {

// Builds glyph sheets from a formula, has the tool turn them into font files and those into PNG
// sheets, and checks both steps. sheetText writes the attributes that glyphPixel gives, and the
// round trip looks for the same values in the file's glyph blocks and again in the picture's
// cells. The expected bytes come from the reference layout, not from the tool, and a second test
// checks the colours of the preview. A character's place in legendCharacters is the attribute it
// stands for.
constexpr char legendCharacters[] = "0123456789abcdef";

// widthValue and heightValue are the numbers written in the sheet and the font file, one less than
// the cell's size: 7 and 15 mean 8 x 16 pixels, 0 and 0 a single pixel.
struct FontCase {
    const char* name;
    int widthValue;
    int heightValue;
    int count;
    // For 7 and 15 this is floor(15 / 8) * 16 * 4 + 4 = 68. With 8 and 4 a cell is nine pixels
    // wide and a row takes two bytes: 2 * 5 * 4 + 4 = 44.
    int stride;  // floor((w + 8) / 8) * (h + 1) * 4 + 4, worked out by hand
};
// Test listings show the case by its name.
void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

int cellWidth(const FontCase& c) { return c.widthValue + 1; }
int cellHeight(const FontCase& c) { return c.heightValue + 1; }

// Glyph k's attribute at (x, y): differs from glyph to glyph and covers all 16 attributes.
std::uint8_t glyphPixel(int k, int x, int y) { return static_cast<std::uint8_t>((x + 3 * y + 5 * k) % 16); }

std::vector<std::uint8_t> glyphIndices(const FontCase& c, int k) {
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < cellHeight(c); ++y) {
        for (int x = 0; x < cellWidth(c); ++x) indices.push_back(glyphPixel(k, x, y));
    }
    return indices;
}

std::string sheetText(const FontCase& c) {
    std::ostringstream text;
    text << "; test sheet\nfont width " << c.widthValue << " height " << c.heightValue << "\n";
    for (int i = 0; i < 16; ++i) text << "legend " << legendCharacters[i] << ' ' << i << "\n";
    for (int k = 1; k <= c.count; ++k) {
        // 64 + k makes glyph 1 an A and glyph 26 a Z; a larger count would run past the letters.
        text << "\nglyph " << static_cast<char>(64 + k) << "\n";
        for (int y = 0; y < cellHeight(c); ++y) {
            for (int x = 0; x < cellWidth(c); ++x) text << legendCharacters[glyphPixel(k, x, y)];
            text << (y % 2 ? "  \r\n" : "\n");  // trailing blanks and CRs are not part of a row
        }
    }
    return text.str();
}

class FontRoundTrip : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontRoundTrip, GlyphBlocksLieAtTheirElementsAndDrawBackUnchanged) {
    const FontCase& c = GetParam();
    const TemporaryDirectory dir;
    dir.write("sheet.txt", sheetText(c));
    const ToolRun build = runAssets({"font", (dir / "sheet.txt").string(), (dir / "out.fnt").string()});
    ASSERT_EQ(build.exitStatus, 0) << build.errors;

    const std::vector<std::uint8_t> file = dir.read("out.fnt");
    ASSERT_GE(file.size(), 7u);
    EXPECT_EQ(file[0], 0xFD);
    const std::vector<std::uint8_t> data = reference::memoryImageData(file);
    // Elements 1 .. count * stride + 4, four bytes each.
    ASSERT_EQ(data.size(), static_cast<std::size_t>(4 * (c.count * c.stride + 4)));
    EXPECT_EQ(reference::leFloatAt(data, 0), static_cast<float>(c.widthValue));
    EXPECT_EQ(reference::leFloatAt(data, 4), static_cast<float>(c.heightValue));
    EXPECT_EQ(reference::leFloatAt(data, 8), static_cast<float>(c.count));
    ASSERT_EQ(reference::glyphStride(c.widthValue, c.heightValue), c.stride);
    for (int k = 1; k <= c.count; ++k) {
        const std::vector<std::uint8_t> block =
            reference::imageBlock(cellWidth(c), cellHeight(c), glyphIndices(c, k));
        // A block is stride bytes, but the data length checked above counts stride elements of
        // four bytes for each glyph: 68 of 272 bytes for the credit letters.
        ASSERT_EQ(block.size(), static_cast<std::size_t>(c.stride));
        const std::size_t start = reference::glyphOffset(k, c.stride);
        // std::equal does not look for the end of data, so the sizes asserted above have to hold
        // first.
        EXPECT_TRUE(std::equal(block.begin(), block.end(), data.begin() + static_cast<std::ptrdiff_t>(start)))
            << "glyph " << k;
    }

    const ToolRun draw = runAssets({"font2png", (dir / "out.fnt").string(), (dir / "sheet.png").string()});
    ASSERT_EQ(draw.exitStatus, 0) << draw.errors;
    const auto sheet = readPng(dir / "sheet.png");
    ASSERT_TRUE(sheet.has_value());
    const int columns = std::min(c.count, 13);
    // Rounds up to rows of 13: 26 glyphs give 38 / 13 = 2, and a 27th would start a third (39 / 13
    // = 3).
    const int rows = (c.count + 12) / 13;
    ASSERT_EQ(sheet->width, columns * (cellWidth(c) + 1) + 1);
    ASSERT_EQ(sheet->height, rows * (cellHeight(c) + 1) + 1);
    EXPECT_EQ(sheet->index(0, 0), 8) << "the frame between the cells";
    for (int k = 1; k <= c.count; ++k) {
        // Cells lie one frame pixel apart: with 8 x 16 cells, glyph 14 begins the second row at
        // left 1 and top 1 + 17 = 18.
        const int left = 1 + (k - 1) % 13 * (cellWidth(c) + 1);
        const int top = 1 + (k - 1) / 13 * (cellHeight(c) + 1);
        for (int y = 0; y < cellHeight(c); ++y) {
            for (int x = 0; x < cellWidth(c); ++x) {
                ASSERT_EQ(sheet->index(left + x, top + y), glyphPixel(k, x, y))
                    << "glyph " << k << " at " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontRoundTrip,
                         ::testing::Values(FontCase{"CreditLetters", 7, 15, 26, 68},
                                           FontCase{"NinePixelsWideTakeTwoBytes", 8, 4, 26, 44},
                                           FontCase{"OnePixelGlyphs", 0, 0, 26, 8},
                                           // The widest cells whose 20-letter line stays on the surface.
                                           FontCase{"TwentyEightPixelsWide", 27, 15, 26, 260}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(FontPreview, LetterTonesAreTheStarScenesColoursOnBlack) {
    const TemporaryDirectory dir;
    // sheetText reads neither the name nor the stride, so the name can stay empty.
    dir.write("sheet.txt", sheetText({"", 7, 15, 26, 68}));
    ASSERT_EQ(runAssets({"font", (dir / "sheet.txt").string(), (dir / "f.fnt").string()}).exitStatus, 0);
    ASSERT_EQ(runAssets({"font2png", (dir / "f.fnt").string(), (dir / "f.png").string()}).exitStatus, 0);
    const auto sheet = readPng(dir / "f.png");
    ASSERT_TRUE(sheet.has_value());
    ASSERT_EQ(sheet->palette.size(), 16u);
    EXPECT_EQ(sheet->palette[0], (Colour{0, 0, 0}));
    EXPECT_EQ(sheet->palette[9], (Colour{0, eightBit(50), 255}));
    EXPECT_EQ(sheet->palette[12], (Colour{0, 255, eightBit(50)}));
}

}  // namespace
