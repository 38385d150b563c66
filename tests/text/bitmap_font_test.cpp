/*
 * Checks the arithmetic that places glyphs in a font array, the array's bounds, and the loading of
 * font files into it. The figures build on each other: width and height give a stride, glyph count
 * times stride plus 4 gives the upper bound, and loadFont sizes the array by that bound. A loaded
 * array counts four-byte elements from 1, with width, height and glyph count in elements 1 to 3.
 */
#include "text/bitmap_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "support/error_matchers.h"
#include "support/layout_reference.h"
#include "support/temporary_directory.h"
#include "text/font_file_builder.h"

namespace {

// Ordered comparisons with NaN are false, so it can slip past a plain range test; the cases using
// it expect Overflow.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

std::vector<unsigned char> fontBytes(const BitmapFont& font) {
    return {font.storage().begin(), font.storage().end()};
}

}  // namespace

// The stride is 4 + 4 * bytes per plane row * (height + 1). For 7 x 15 that is 4 + 4 * 1 * 16 =
// 68; for 8 x 15, whose 9 pixels need two bytes, 4 + 4 * 2 * 16 = 132.
TEST(GlyphAddressing, StrideCountsPlaneRowBytesOfWidthPlusOnePixels) {
    const struct {
        float width;
        float height;
        float stride;
    } cases[] = {
        {7.0f, 15.0f, 68.0f},    // 8 pixels: one byte per plane row
        {8.0f, 15.0f, 132.0f},   // 9 pixels: two
        {9.0f, 15.0f, 132.0f},   //
        {15.0f, 15.0f, 132.0f},  // 16 pixels: still two
        {16.0f, 15.0f, 196.0f},  // 17 pixels: three
        {0.0f, 0.0f, 8.0f},      // one pixel in one row
        {7.5f, 3.0f, 20.0f},     // the width is floored after the division
    };
    for (const auto& c : cases)
        EXPECT_EQ(glyphStride(c.width, c.height), c.stride) << c.width << " x " << c.height;
}

// Glyph n starts at 4 + (n - 1) * stride, just past the three header elements: glyph 26 at 4 + 25
// * 68 = 1704. The upper bound, 26 * 68 + 4 = 1772, is where a 27th would start.
TEST(GlyphAddressing, TwentySixGlyphsOfWidth7AndHeight15) {
    const float stride = glyphStride(7.0f, 15.0f);
    EXPECT_EQ(fontUpperBound(26.0f, stride), 1772);
    EXPECT_EQ(glyphStartElement(1.0f, stride), 4);
    EXPECT_EQ(glyphStartElement(2.0f, stride), 72);
    EXPECT_EQ(glyphStartElement(26.0f, stride), 1704);
}

TEST(GlyphAddressing, NaNOrHugeValuesOverflow) {
    EXPECT_ERROR_STOP(fontUpperBound(notANumber, 68.0f), "Overflow");
    EXPECT_ERROR_STOP(fontUpperBound(1.0e6f, 68.0f), "Overflow");
    EXPECT_ERROR_STOP(glyphStride(notANumber, 15.0f), "Overflow");
    // 4 + 999 * 68 = 67936 is beyond 32767, the largest signed 16-bit number.
    EXPECT_ERROR_STOP(glyphStartElement(1000.0f, 68.0f), "Overflow");
}

// Width is element 1, so it reads as zero here, while height is element 2, beyond the upper bound,
// and stops.
TEST(BitmapFontArray, PlaceholderHoldsElementsZeroAndOne) {
    const BitmapFont font;
    EXPECT_EQ(font.lowerBound(), 0);
    EXPECT_EQ(font.upperBound(), 1);
    EXPECT_EQ(font.element(0), 0.0f);
    EXPECT_EQ(font.glyphWidth(), 0.0f);
    EXPECT_FALSE(font.holds(2));
    EXPECT_ERROR_STOP(font.glyphHeight(), "Subscript out of range");
    EXPECT_ERROR_STOP(font.bytesFrom(-1), "Subscript out of range");
}

TEST(BitmapFontArray, ReallocationKeepsTo1Through16384Elements) {
    const struct {
        int upperBound;
        bool accepted;
    } cases[] = {{1, true}, {2, true}, {16384, true}, {0, false}, {-4, false}, {16385, false}};
    for (const auto& c : cases) {
        BitmapFont font;
        if (!c.accepted) {
            EXPECT_ERROR_STOP(font.reallocate(c.upperBound), "Subscript out of range");
            continue;
        }
        font.reallocate(c.upperBound);
        EXPECT_EQ(font.lowerBound(), 1) << c.upperBound;
        EXPECT_EQ(font.upperBound(), c.upperBound);
        EXPECT_EQ(font.storage().size(), static_cast<std::size_t>(c.upperBound) * 4);
        EXPECT_TRUE(std::ranges::all_of(font.storage(), [](std::uint8_t b) { return b == 0; }));
        EXPECT_EQ(font.bytesFrom(c.upperBound).size(), 4u);
        EXPECT_ERROR_STOP(font.element(c.upperBound + 1), "Subscript out of range");
    }
}

class FontLoading : public ::testing::Test {
protected:
    TemporaryDirectory directory;
    BitmapFont font;  // the driver's placeholder, elements 0 and 1
};

TEST_F(FontLoading, ReplacesThePlaceholderByTheFileSizedFromItsHeader) {
    const reference::FontData data = letterFont(7, 15);
    font = loadFont(writeFontFile(directory, data.bytes()));
    EXPECT_EQ(font.lowerBound(), 1);
    EXPECT_EQ(font.upperBound(), 1772);
    EXPECT_EQ(font.glyphWidth(), 7.0f);
    EXPECT_EQ(font.glyphHeight(), 15.0f);
    EXPECT_EQ(font.glyphCount(), 26.0f);
    EXPECT_EQ(fontBytes(font), data.bytes());
    // Glyph 2's block header, 8 x 16, at element 72.
    const auto glyph2 = font.bytesFrom(72);
    EXPECT_EQ((std::vector<std::uint8_t>{glyph2.begin(), glyph2.begin() + 4}),
              (std::vector<std::uint8_t>{8, 0, 16, 0}));
}

TEST_F(FontLoading, ZeroesWhatTheFileDoesNotCoverAndDiscardsTheEarlierFont) {
    // Loads a wider font first, so that bytes left over from it would show up as non-zero after
    // the second load.
    font = loadFont(writeFontFile(directory, letterFont(8, 15).bytes(), "big.fnt"));
    // Only the header is in the file, yet it asks for 26 glyphs of stride 68.
    font = loadFont(writeFontFile(directory, reference::FontData(7.0f, 15.0f, 26.0f, 3).bytes()));
    EXPECT_EQ(font.upperBound(), 1772);
    EXPECT_EQ(font.glyphWidth(), 7.0f);
    const auto afterHeader = font.storage().subspan(12);
    EXPECT_TRUE(std::ranges::all_of(afterHeader, [](std::uint8_t b) { return b == 0; }));
}

// An upper bound that fits 16 bits but lies outside 1 to 16384 gives the subscript error; one that
// does not fit gives Overflow. Fractional counts reach the edges: with stride 8, 2047.625 * 8 + 4
// = 16385 is one too many and -0.5 * 8 + 4 = 0 one too few.
TEST_F(FontLoading, RefusesHeadersWhoseArrayIsOutOfRange) {
    const struct {
        float width;
        float height;
        float count;
        const char* message;
    } cases[] = {
        {7.0f, 62.0f, 64.0f, "Subscript out of range"},     // 16388 elements
        {0.0f, 0.0f, 2047.625f, "Subscript out of range"},  // 16385
        {0.0f, 0.0f, -0.5f, "Subscript out of range"},      // upper bound 0
        {7.0f, 15.0f, -1.0f, "Subscript out of range"},     // upper bound -64
        {7.0f, 15.0f, 1000.0f, "Overflow"},                 // 68004 does not fit 16 bits
        {7.0f, 15.0f, notANumber, "Overflow"},
        {notANumber, 15.0f, 26.0f, "Overflow"},
        {7.0f, notANumber, 26.0f, "Overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.count);
        const auto name =
            writeFontFile(directory, reference::FontData(c.width, c.height, c.count, 3).bytes());
        EXPECT_ERROR_STOP(loadFont(name), c.message);
    }
}

TEST_F(FontLoading, AcceptsTheLargestArray) {
    font = loadFont(writeFontFile(directory, reference::FontData(0.0f, 0.0f, 2047.5f, 3).bytes()));
    EXPECT_EQ(font.upperBound(), 16384);
}

// The array has room for both files, so the refusal of 15001 elements comes from the temporary's
// limit and not from the array's.
TEST_F(FontLoading, RefusesDataLongerThanTheTemporary) {
    // 221 glyphs of stride 68 make an array of 15032 elements, larger than the temporary's 15000.
    font = loadFont(writeFontFile(directory, reference::FontData(7.0f, 15.0f, 221.0f, 15000).bytes()));
    EXPECT_EQ(font.upperBound(), 15032);
    const auto name = writeFontFile(directory, reference::FontData(7.0f, 15.0f, 221.0f, 15001).bytes());
    EXPECT_ERROR_STOP(loadFont(name), "Bad file mode");
}

TEST_F(FontLoading, RefusesDataLongerThanTheArrayItsHeaderAsksFor) {
    // One glyph of stride 68: elements 1..72, 288 bytes.
    font = loadFont(writeFontFile(directory, reference::FontData(7.0f, 15.0f, 1.0f, 72).bytes()));
    EXPECT_EQ(font.upperBound(), 72);
    // One element more than the array holds is refused, though 73 is far below the temporary's
    // 15000.
    const auto name = writeFontFile(directory, reference::FontData(7.0f, 15.0f, 1.0f, 73).bytes());
    EXPECT_ERROR_STOP(loadFont(name), "Bad file mode");
}

// The directory is fresh for each test, so obli.fnt is missing until it is written below. The
// second file differs from a good image in its first byte alone, which pins the refusal on the
// identifier.
TEST_F(FontLoading, FailsAsTheMemoryImageLoadFails) {
    EXPECT_ERROR_STOP(loadFont((directory / "obli.fnt").string()), "File not found");
    std::vector<unsigned char> wrongIdentifier = reference::memoryImage(letterFont(7, 15).bytes());
    wrongIdentifier[0] = 0xFE;
    directory.write("obli.fnt", wrongIdentifier);
    EXPECT_ERROR_STOP(loadFont((directory / "obli.fnt").string()), "Bad file mode");
}
