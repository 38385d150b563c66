/*
 * Checks the arithmetic that turns a surface of palette attributes into 32-bit pixels, with no
 * window involved. Six-bit palette components are widened to eight bits, packed into a table of
 * ARGB colours, and that table is used to convert a region of the surface into a frame. The region
 * tests share a fixture whose frame starts out in a marker colour, so both what was written and
 * what was left alone can be counted. A last table of sizes checks how many whole times the
 * surface fits into a given area.
 */
#include "platform/sdl_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ExpandComponent, IsTheNearestEightBitValueOfEverySixBitOne) {
    for (int c = 0; c <= 63; ++c) {
        // No value lies halfway between two integers, since c * 255 / 63 is c * 85 / 21, so the
        // rounding is never a tie. For example, 32 gives 129.52 and so 130.
        const auto nearest = static_cast<int>(std::lround(c * 255.0 / 63.0));
        EXPECT_EQ(expandComponent(static_cast<std::uint8_t>(c)), nearest) << "component " << c;
    }
    EXPECT_EQ(expandComponent(0), 0);
    EXPECT_EQ(expandComponent(21), 85);
    EXPECT_EQ(expandComponent(42), 170);
    EXPECT_EQ(expandComponent(63), 255);
}

TEST(ArgbPalette, PacksEachEntryOpaqueAsRedGreenBlue) {
    const ArgbPalette colours = argbPalette(DisplaySurface::defaultPalette());
    EXPECT_EQ(colours[0], 0xFF000000u);
    EXPECT_EQ(colours[1], 0xFF0000AAu);
    // Six-bit components 42, 21 and 0 become AA, 55 and 00, below an alpha byte of FF.
    EXPECT_EQ(colours[6], 0xFFAA5500u);
    EXPECT_EQ(colours[9], 0xFF5555FFu);
    EXPECT_EQ(colours[15], 0xFFFFFFFFu);
}

// A surface with a few known pixels and a frame of a colour no attribute converts to.
class RegionConversion : public ::testing::Test {
protected:
    // Its top byte is 0x12 where every palette colour has 0xFF, so a converted pixel can't be
    // mistaken for it.
    static constexpr std::uint32_t untouched = 0x12345678u;
    void SetUp() override {
        surface.open();
        surface.setPixel(PointI{10, 20}, 9);
        surface.setPixel(PointI{12, 21}, 14);
        surface.setPixel(PointI{0, 0}, 4);
        surface.setPixel(PointI{639, 479}, 2);
    }
    // The frame is stored row by row without padding. The coordinates are not checked, so they
    // must lie on the surface.
    std::uint32_t at(int x, int y) const { return frame[static_cast<std::size_t>(y * DisplaySurface::width + x)]; }
    int convertedCount() const {
        int count = 0;
        for (std::uint32_t pixel : frame) count += pixel != untouched;
        return count;
    }

    DisplaySurface surface;
    ArgbPalette colours = argbPalette(DisplaySurface::defaultPalette());
    std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(DisplaySurface::width * DisplaySurface::height, untouched);
};

TEST_F(RegionConversion, ConvertsExactlyTheRegionThroughThePalette) {
    // Both corners belong to the region: columns 10 to 12 times rows 20 to 21 make 6 pixels. The
    // untouched probes sit just left of, right of and below it.
    convertRegion(surface.attributes(), colours, DirtyRegion{10, 20, 12, 21}, frame);
    EXPECT_EQ(convertedCount(), 6);
    EXPECT_EQ(at(10, 20), colours[9]);
    EXPECT_EQ(at(12, 21), colours[14]);
    EXPECT_EQ(at(11, 20), colours[0]);
    EXPECT_EQ(at(9, 20), untouched);
    EXPECT_EQ(at(13, 21), untouched);
    EXPECT_EQ(at(10, 22), untouched);
}

TEST_F(RegionConversion, ClampsARegionToTheSurfaceAndIgnoresAnEmptyOne) {
    // Clamped to columns 0 and 1 of row 0, which is 2 pixels.
    convertRegion(surface.attributes(), colours, DirtyRegion{-5, -5, 1, 0}, frame);
    EXPECT_EQ(convertedCount(), 2);
    EXPECT_EQ(at(0, 0), colours[4]);
    // Clamped to columns 638 and 639 of row 479. The frame is not reset between calls, so the
    // count rises from 2 to 4.
    convertRegion(surface.attributes(), colours, DirtyRegion{638, 479, 700, 600}, frame);
    EXPECT_EQ(at(639, 479), colours[2]);
    EXPECT_EQ(convertedCount(), 4);
    convertRegion(surface.attributes(), colours, DirtyRegion{}, frame);
    EXPECT_EQ(convertedCount(), 4);
}

TEST_F(RegionConversion, WholeSurfaceCoversEveryPixel) {
    convertRegion(surface.attributes(), colours, wholeSurface(), frame);
    EXPECT_EQ(convertedCount(), DisplaySurface::width * DisplaySurface::height);
    EXPECT_EQ(at(639, 479), colours[2]);
}

struct ScaleCase {
    int width;
    int height;
    int expected;
};

class IntegerScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(IntegerScale, IsTheLargestWholeMultipleThatFits) {
    const ScaleCase& c = GetParam();
    // The tighter direction decides, and the result never drops below 1: 1920 x 1080 holds three
    // widths of 640 but only two heights of 480, so it gives 2.
    EXPECT_EQ(largestIntegerScale(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

INSTANTIATE_TEST_SUITE_P(Desktops, IntegerScale,
                         ::testing::Values(ScaleCase{640, 480, 1}, ScaleCase{1279, 1024, 1},
                                           ScaleCase{1280, 959, 1}, ScaleCase{1280, 960, 2},
                                           ScaleCase{1920, 1080, 2}, ScaleCase{1920, 1440, 3},
                                           ScaleCase{2560, 1440, 3}, ScaleCase{3840, 2160, 4},
                                           ScaleCase{800, 400, 1},  // too small still gets 1
                                           ScaleCase{0, 0, 1}));

}  // namespace
