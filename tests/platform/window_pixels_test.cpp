/*
 * Checks how surface attributes become window pixels, using plain memory in place of a real
 * window. A surface is drawn on through setPixel, layoutSurface fits it to a window size, and the
 * drawing functions write palette colours into a WindowPixels buffer, which the tests then read
 * back pixel by pixel. Most drawing tests also count the pixels still at their preset value, so a
 * stray write fails them as surely as a missing one. The later tests feed change records to
 * drawChangedPixels and collectTileRuns, and hold the scale and the centring to worked window
 * sizes.
 */
#include "platform/sdl/window_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ExpandComponent, IsTheNearestEightBitValueOfEverySixBitOne) {
    for (int c = 0; c <= 63; ++c) {
        // The exact value is c * 85 / 21, and with an odd divisor it never lies midway between two
        // integers, so the nearest one is unique and lround's rule for ties plays no part. For c =
        // 1 it is 4.05, which gives 4.
        const auto nearest = static_cast<int>(std::lround(c * 255.0 / 63.0));
        EXPECT_EQ(shownComponent(static_cast<std::uint8_t>(c)), nearest) << "component " << c;
    }
    EXPECT_EQ(shownComponent(0), 0);
    EXPECT_EQ(shownComponent(21), 85);
    EXPECT_EQ(shownComponent(42), 170);
    EXPECT_EQ(shownComponent(63), 255);
}

TEST(ArgbPalette, PacksEachEntryOpaqueAsRedGreenBlue) {
    // The entries follow from the component values above: 42 becomes 170, or 0xAA, and 21 becomes
    // 85, or 0x55. Entry 6 has three different components, so it would show a swap of red and
    // blue, which entry 0 or 15 could not.
    const PixelPalette colours = argbPalette(DisplaySurface::defaultPalette());
    EXPECT_EQ(colours[0], 0xFF000000u);
    EXPECT_EQ(colours[1], 0xFF0000AAu);
    EXPECT_EQ(colours[6], 0xFFAA5500u);
    EXPECT_EQ(colours[9], 0xFF5555FFu);
    EXPECT_EQ(colours[15], 0xFFFFFFFFu);
}

// A window's worth of pixels of any size and depth, preset to a value no attribute maps to.
class WindowPixels {
public:
    // At less than four bytes per pixel only the low bytes are stored: 0xABCDEF at three, 0xCDEF
    // at two, 0xEF at one. Compare against the value masked to the depth, since at() returns no
    // more than was stored.
    static constexpr std::uint32_t untouched = 0x00ABCDEFu;
    WindowPixels(int width, int height, int bytesPerPixel, int padding = 0)
        : target_{nullptr, width * bytesPerPixel + padding, width, height, bytesPerPixel},
          memory_(static_cast<std::size_t>(target_.pitch * height)) {
        // The pointer can only be set here, once memory_ exists. The vector starts as zeros and
        // fillTarget is expected to skip the padding, which is why the tests look for padding
        // bytes of 0.
        target_.pixels = memory_.data();
        fillTarget(target_, untouched);
    }
    const PixelTarget& target() const { return target_; }
    // Puts the bytes together lowest first, so the three bytes EF CD AB read as 0xABCDEF. Rows are
    // found by the pitch in bytes, because padding can make a row longer than its pixels.
    std::uint32_t at(int x, int y) const {
        std::uint32_t value = 0;
        const std::uint8_t* pixel = target_.pixels + y * target_.pitch + x * target_.bytesPerPixel;
        for (int i = 0; i < target_.bytesPerPixel; ++i) value |= std::uint32_t{pixel[i]} << (8 * i);
        return value;
    }
    int count(std::uint32_t value) const {
        int n = 0;
        for (int y = 0; y < target_.height; ++y)
            for (int x = 0; x < target_.width; ++x) n += at(x, y) == value;
        return n;
    }
    // Padding bytes at the end of each row stay as they were.
    bool paddingUntouched(std::uint8_t expected) const {
        // Looks at the bytes from the end of the last pixel up to the pitch. Without padding there
        // are none, and the answer is true.
        for (int y = 0; y < target_.height; ++y)
            for (int i = target_.width * target_.bytesPerPixel; i < target_.pitch; ++i)
                if (target_.pixels[y * target_.pitch + i] != expected) return false;
        return true;
    }

private:
    // Must stay declared before memory_: members are initialised in the order of declaration, and
    // the size of memory_ is computed from target_.pitch.
    PixelTarget target_;
    std::vector<std::uint8_t> memory_;
};

// A surface with a few known pixels; colours are small distinct values that fit any depth.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        surface.open();
        surface.setPixel(PointI{10, 20}, 9);
        surface.setPixel(PointI{12, 21}, 14);
        surface.setPixel(PointI{0, 0}, 4);
        surface.setPixel(PointI{639, 479}, 2);
        // Attribute 9 becomes 0x19, for instance. Starting at 0x10 keeps attribute 0 apart from
        // zeroed memory, so drawn background can be told from bytes nobody wrote.
        for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint32_t>(0x10 + i);
    }
    DisplaySurface surface;
    PixelPalette colours{};
};

TEST_F(Drawing, ConvertsExactlyTheRegionAtScaleOne) {
    WindowPixels window(640, 480, 4);
    // Both corners of a region belong to it: columns 10 to 12 and rows 20 to 21 make 3 * 2 = 6
    // pixels. Background pixels inside the region are written as well, so all 6 leave the
    // untouched count.
    const DirtyRegion area = drawRegion(surface.attributes(), colours, DirtyRegion{10, 20, 12, 21},
                                        layoutSurface(640, 480), window.target());
    EXPECT_EQ(area.x0, 10);
    EXPECT_EQ(area.y0, 20);
    EXPECT_EQ(area.x1, 12);
    EXPECT_EQ(area.y1, 21);
    EXPECT_EQ(window.count(WindowPixels::untouched), 640 * 480 - 6);
    EXPECT_EQ(window.at(10, 20), colours[9]);
    EXPECT_EQ(window.at(12, 21), colours[14]);
    EXPECT_EQ(window.at(11, 20), colours[0]);
    EXPECT_EQ(window.at(9, 20), WindowPixels::untouched);
    EXPECT_EQ(window.at(10, 22), WindowPixels::untouched);
}

struct DepthCase {
    int bytesPerPixel;
    // Keeps the bits that a pixel of this depth can store, so that expected colours equal what
    // at() reads back.
    std::uint32_t colourMask;
    int scale = 2;
};

class DrawingAtEachDepth : public Drawing, public ::testing::WithParamInterface<DepthCase> {};

// At scale 2 the window is 1300 x 1000. Surface columns 0 to 12 fill window columns 10 to 35 and
// rows 0 to 21 fill rows 20 to 63, which makes 26 * 44 = 1144 pixels written. The spare 20 and 40
// are too small for another whole scale, so the layout keeps the scale of the case.
TEST_P(DrawingAtEachDepth, WritesEachPixelAsABlockAtTheLetterboxOffset) {
    const DepthCase& depth = GetParam();
    const int s = depth.scale;
    // Replaces the fixture's small colours with ones that put a different value in each byte, so a
    // lost or misplaced byte shows. After masking they still differ from the preset: at one byte
    // they are 0x00 and up, against 0xEF.
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = static_cast<std::uint32_t>(0xA1B2C300u + i) & depth.colourMask;
    // The surface at the scale, 20 columns and 40 rows to spare: centred at (10, 20).
    const int width = 640 * s + 20;
    const int height = 480 * s + 40;
    // Three bytes of padding make the pitch at four bytes per pixel 5203 for a width of 1300,
    // which is no whole number of pixels. Rows therefore have to be stepped in bytes.
    WindowPixels window(width, height, depth.bytesPerPixel, 3);
    const SurfaceLayout layout = layoutSurface(width, height);
    ASSERT_EQ(layout.scale, s);
    const DirtyRegion area =
        drawRegion(surface.attributes(), colours, DirtyRegion{0, 0, 12, 21}, layout, window.target());
    EXPECT_EQ(area.x0, 10);
    EXPECT_EQ(area.y0, 20);
    EXPECT_EQ(area.x1, 10 + 13 * s - 1);
    EXPECT_EQ(area.y1, 20 + 22 * s - 1);
    for (int dy = 0; dy < s; ++dy) {
        for (int dx = 0; dx < s; ++dx) {
            EXPECT_EQ(window.at(10 + dx, 20 + dy), colours[4]) << "surface pixel (0, 0)";
            EXPECT_EQ(window.at(10 + 10 * s + dx, 20 + 20 * s + dy), colours[9]) << "surface pixel (10, 20)";
            EXPECT_EQ(window.at(10 + 12 * s + dx, 20 + 21 * s + dy), colours[14]) << "surface pixel (12, 21)";
        }
    }
    const std::uint32_t untouched = WindowPixels::untouched & depth.colourMask;
    // These four pixels lie directly outside the drawn block, to its left, above, right and below,
    // where a bound that is off by one would write first.
    EXPECT_EQ(window.at(9, 20), untouched);
    EXPECT_EQ(window.at(10, 19), untouched);
    EXPECT_EQ(window.at(10 + 13 * s, 20), untouched);
    EXPECT_EQ(window.at(10, 20 + 22 * s), untouched);
    EXPECT_EQ(window.count(untouched), width * height - 13 * s * 22 * s);
    EXPECT_TRUE(window.paddingUntouched(0)) << "wrote past the end of a row";
}

// Scales 1 to 3 have loops of their own; 4 and up share one.
INSTANTIATE_TEST_SUITE_P(Depths, DrawingAtEachDepth,
                         ::testing::Values(DepthCase{4, 0xFFFFFFFFu}, DepthCase{3, 0x00FFFFFFu},
                                           DepthCase{2, 0x0000FFFFu}, DepthCase{1, 0x000000FFu},
                                           DepthCase{4, 0xFFFFFFFFu, 1}, DepthCase{4, 0xFFFFFFFFu, 3},
                                           DepthCase{4, 0xFFFFFFFFu, 4}, DepthCase{2, 0x0000FFFFu, 5}));

TEST_F(Drawing, CutsTheSurfaceToASmallerWindow) {
    // 600 x 470: scale 1, the surface 20 columns and 5 rows over on each side.
    surface.setPixel(PointI{20, 5}, 7);
    // This pixel and (20, 5) are the first and last that remain visible: 20 - 20 = 0 and 5 - 5 = 0
    // give one window corner, 619 - 20 = 599 and 474 - 5 = 469 the opposite one.
    surface.setPixel(PointI{619, 474}, 8);
    WindowPixels window(600, 470, 4);
    const SurfaceLayout layout = layoutSurface(600, 470);
    EXPECT_EQ(layout.scale, 1);
    EXPECT_EQ(layout.left, -20);
    EXPECT_EQ(layout.top, -5);
    const DirtyRegion area =
        drawRegion(surface.attributes(), colours, wholeSurface(), layout, window.target());
    EXPECT_EQ(area.x0, 0);
    EXPECT_EQ(area.y0, 0);
    EXPECT_EQ(area.x1, 599);
    EXPECT_EQ(area.y1, 469);
    EXPECT_EQ(window.count(WindowPixels::untouched), 0);
    EXPECT_EQ(window.at(0, 0), colours[7]);
    EXPECT_EQ(window.at(599, 469), colours[8]);
    // Surface column 19 would land at window column -1, so the whole region is cut away and the
    // returned area must be empty.
    EXPECT_EQ(drawRegion(surface.attributes(), colours, DirtyRegion{0, 0, 19, 479}, layout, window.target())
                  .empty(),
              true)
        << "columns left of the window are not drawn";
}

TEST_F(Drawing, IgnoresAnEmptyRegionOrOneOffTheSurface) {
    WindowPixels window(640, 480, 4);
    const SurfaceLayout layout = layoutSurface(640, 480);
    EXPECT_TRUE(drawRegion(surface.attributes(), colours, DirtyRegion{}, layout, window.target()).empty());
    EXPECT_TRUE(
        drawRegion(surface.attributes(), colours, DirtyRegion{640, 0, 700, 10}, layout, window.target())
            .empty());
    // Only surface columns 638 and 639 of row 479 are left of this region, hence 2 pixels. The
    // count at the end also covers the two calls before, which must have written nothing to the
    // same window.
    const DirtyRegion clamped =
        drawRegion(surface.attributes(), colours, DirtyRegion{638, 479, 700, 600}, layout, window.target());
    EXPECT_EQ(clamped.x1, 639);
    EXPECT_EQ(clamped.y1, 479);
    EXPECT_EQ(window.at(639, 479), colours[2]);
    EXPECT_EQ(window.count(WindowPixels::untouched), 640 * 480 - 2);
}

TEST_F(Drawing, DrawsManyRegionsEachCutToTheWindow) {
    // Scale 3 in 1940 x 1450: the surface at (10, 5), the last surface column just inside.
    WindowPixels window(1940, 1450, 4);
    const SurfaceLayout layout = layoutSurface(1940, 1450);
    ASSERT_EQ(layout.scale, 3);
    // The regions are not sorted by row, and the second runs past the last surface column. Cut at
    // 639 it has 10 pixels, so with the two single ones 12 are drawn, each as a block of 3 x 3 = 9
    // window pixels.
    const std::vector<DirtyRegion> regions{{10, 20, 10, 20}, {630, 479, 700, 479}, {12, 21, 12, 21}};
    drawRegions(surface.attributes(), colours, regions, layout, window.target());
    EXPECT_EQ(window.count(WindowPixels::untouched), 1940 * 1450 - 12 * 9);
    EXPECT_EQ(window.at(10 + 30, 5 + 60), colours[9]);
    EXPECT_EQ(window.at(10 + 32, 5 + 62), colours[9]);
    EXPECT_EQ(window.at(10 + 36, 5 + 63), colours[14]);
    EXPECT_EQ(window.at(10 + 639 * 3 + 2, 5 + 479 * 3 + 2), colours[2]);
    EXPECT_EQ(window.at(10 + 630 * 3, 5 + 479 * 3), colours[0]);
}

// The spans of a change record, as (column, row) pairs.
std::vector<std::pair<int, int>> markedSpans(const ChangedSpans& tiles) {
    // Bit c of a row's word stands for the 16 pixels from column c * 16 in that one row. Rows are
    // scanned first, so the pairs come out ordered by row and then by column, and tests can
    // compare the list directly.
    std::vector<std::pair<int, int>> spans;
    for (int y = 0; y < DisplaySurface::height; ++y)
        for (int c = 0; c < ChangedSpans::columns; ++c)
            if ((tiles.spanBits[static_cast<std::size_t>(y)] >> c) & 1u) spans.emplace_back(c, y);
    return spans;
}

// After the fixture's pixels were shown: the surface as shown and its change record emptied.
class ChangedPixels : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        // Drops the marks left by the fixture's own pixels; otherwise their spans would turn up in
        // the first record a test takes.
        surface.changes().takeTiles();
        // Has to follow the drawing, so that the fixture's pixels already count as shown. When a
        // test runs SetUp again, this replaces the earlier object.
        shown = std::make_unique<ShownAttributes>(surface.attributes());
    }
    std::unique_ptr<ShownAttributes> shown;
};

TEST_F(ChangedPixels, ConvertOnlyWhatDiffersFromWhatIsShownAndUploadOnlyThoseSpans) {
    surface.setPixel(PointI{20, 20}, 5);
    surface.setPixel(PointI{21, 20}, 0);  // black already: its span also holds the 5
    surface.setPixel(PointI{10, 20}, 9);  // the colour it had
    surface.setPixel(PointI{300, 200}, 3);
    surface.setPixel(PointI{300, 200}, 0);  // changed and changed back
    const ChangedSpans changed = surface.changes().takeTiles();
    WindowPixels window(640, 480, 4);
    const SurfaceLayout layout = layoutSurface(640, 480);
    // The record only says where to look; comparing with shown decides what is written. Pixel (20,
    // 20) is the one real difference, and 20 / 16 = 1 puts it in span (1, 20). Span (18, 200),
    // where the colour was changed and changed back, must not be reported for upload.
    const ChangedSpans converted =
        drawChangedPixels(surface.attributes(), *shown, colours, changed, layout, window.target());
    EXPECT_EQ(window.at(20, 20), colours[5]);
    EXPECT_EQ(window.count(WindowPixels::untouched), 640 * 480 - 1);
    EXPECT_EQ(markedSpans(converted), (std::vector<std::pair<int, int>>{{1, 20}}));
    EXPECT_TRUE(*shown == surface.attributes());

    // Passes the same record a second time. The first call copied the new attribute into shown, so
    // no difference is left to draw.
    const ChangedSpans again =
        drawChangedPixels(surface.attributes(), *shown, colours, changed, layout, window.target());
    EXPECT_TRUE(again.empty()) << "what is shown was not brought up to date";
    EXPECT_EQ(window.count(WindowPixels::untouched), 640 * 480 - 1);
}

TEST_F(ChangedPixels, DrawBlocksAtTheScaleAndLeaveOutWhatTheWindowCuts) {
    const struct {
        int width, height;
        PointI pixel;          // changed to attribute 7
        int windowX, windowY;  // its block's first window pixel; -1: cut off
    } cases[] = {
        {1300, 1000, {5, 3}, 10 + 10, 20 + 6},   // scale 2, the picture at (10, 20)
        {2600, 1940, {5, 3}, 20 + 20, 10 + 12},  // scale 4, the picture at (20, 10)
        {3220, 2420, {5, 3}, 10 + 25, 10 + 15},  // scale 5, the picture at (10, 10)
        {600, 470, {25, 100}, 5, 95},            // scale 1, the picture at (-20, -5)
        {600, 470, {5, 100}, -1, -1},            // left of the window
        {600, 470, {625, 100}, -1, -1},          // right of it
        {600, 470, {25, 477}, -1, -1},           // below it
    };
    for (const auto& c : cases) {
        // The cases share one surface, so each begins by preparing it again. Several of them
        // change pixel (5, 3) to 7, which is a difference only if that pixel has gone back to its
        // earlier colour.
        SetUp();
        surface.setPixel(c.pixel, 7);
        WindowPixels window(c.width, c.height, 4);
        const SurfaceLayout layout = layoutSurface(c.width, c.height);
        const ChangedSpans converted = drawChangedPixels(
            surface.attributes(), *shown, colours, surface.changes().takeTiles(), layout, window.target());
        // Attributes are stored row by row, 640 to a row, so (5, 3) is at 1925. The shown copy
        // takes the new value even where the window cuts the pixel off, so a later call would not
        // find it changed.
        EXPECT_EQ(shown->at(static_cast<std::size_t>(c.pixel.y * 640 + c.pixel.x)), 7) << c.pixel.x;
        if (c.windowX < 0) {
            EXPECT_TRUE(converted.empty()) << c.pixel.x << ", " << c.pixel.y;
            EXPECT_EQ(window.count(WindowPixels::untouched), c.width * c.height)
                << c.pixel.x << ", " << c.pixel.y;
            continue;
        }
        const int scale = layout.scale;
        // Spans are given in surface coordinates whatever the scale: pixel (25, 100) belongs to
        // span (1, 100), although it appears at window column 5.
        EXPECT_EQ(markedSpans(converted), (std::vector<std::pair<int, int>>{{c.pixel.x / 16, c.pixel.y}}));
        EXPECT_EQ(window.count(WindowPixels::untouched), c.width * c.height - scale * scale);
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
                EXPECT_EQ(window.at(c.windowX + dx, c.windowY + dy), colours[7]);
    }
}

TEST(FillTarget, SetsEveryPixelAndNoPadding) {
    WindowPixels window(7, 3, 3, 2);
    // Writes a colour other than the constructor's preset, so the count of 7 * 3 = 21 can only
    // come from this call. The pitch is 7 * 3 + 2 = 23 bytes.
    fillTarget(window.target(), 0x123456u);
    EXPECT_EQ(window.count(0x123456u), 21);
    EXPECT_TRUE(window.paddingUntouched(0));
}

struct LayoutCase {
    int width;
    int height;
    // Scale, left and top, in that order. Left and top are negative when the surface is larger
    // than the window.
    SurfaceLayout expected;
};

class SurfaceLayouts : public ::testing::TestWithParam<LayoutCase> {};

// For 1920 x 1080 the height allows 2 and the width 3, so the scale is 2, with (1920 - 1280) / 2 =
// 320 and (1080 - 960) / 2 = 60 as margins. At width 1279 the spare 639 columns halve to 319,
// leaving the odd column on the right.
TEST_P(SurfaceLayouts, CentreTheLargestWholeScale) {
    const LayoutCase& c = GetParam();
    const SurfaceLayout layout = layoutSurface(c.width, c.height);
    EXPECT_EQ(layout.scale, c.expected.scale) << c.width << " x " << c.height;
    EXPECT_EQ(layout.left, c.expected.left) << c.width << " x " << c.height;
    EXPECT_EQ(layout.top, c.expected.top) << c.width << " x " << c.height;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SurfaceLayouts,
    ::testing::Values(LayoutCase{640, 480, {1, 0, 0}}, LayoutCase{1024, 768, {1, 192, 144}},
                      LayoutCase{1280, 960, {2, 0, 0}}, LayoutCase{1600, 1200, {2, 160, 120}},
                      LayoutCase{1920, 1080, {2, 320, 60}}, LayoutCase{1279, 2000, {1, 319, 760}},
                      LayoutCase{620, 480, {1, -10, 0}}));

struct RunsCase {
    std::string name;
    std::vector<std::pair<int, int>> tiles;  // tile column, tile row
    std::vector<DirtyRegion> runs;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const RunsCase& c, std::ostream* out) { *out << c.name; }
};

// Order counts as well as content: the same regions in another order are not equal, which the
// top-to-bottom case relies on.
bool sameRegions(const std::vector<DirtyRegion>& a, const std::vector<DirtyRegion>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].x0 != b[i].x0 || a[i].y0 != b[i].y0 || a[i].x1 != b[i].x1 || a[i].y1 != b[i].y1)
            return false;
    }
    return true;
}

std::string describe(const std::vector<DirtyRegion>& regions) {
    std::string text;
    for (const DirtyRegion& r : regions)
        text += "(" + std::to_string(r.x0) + "," + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) + "," +
                std::to_string(r.y1) + ") ";
    return text;
}

class TileRuns : public ::testing::TestWithParam<RunsCase> {};

TEST_P(TileRuns, MergeNeighbouringTilesOfARow) {
    const RunsCase& c = GetParam();
    ChangedSpans tiles;
    // Tiles are 16 x 16 pixels: tile (3, 2) covers columns 48 to 63 and rows 32 to 47, both ends
    // included, as the expected runs are written.
    for (const auto& [column, row] : c.tiles) tiles.markTile(column, row);
    std::vector<DirtyRegion> runs{DirtyRegion{1, 2, 3, 4}};  // replaced, not appended to
    collectTileRuns(tiles, runs);
    EXPECT_TRUE(sameRegions(runs, c.runs)) << describe(runs);
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, TileRuns,
    ::testing::Values(RunsCase{"None", {}, {}}, RunsCase{"One", {{3, 2}}, {{48, 32, 63, 47}}},
                      RunsCase{"ThreeInARow", {{4, 0}, {5, 0}, {6, 0}}, {{64, 0, 111, 15}}},
                      RunsCase{"AGapSplitsTheRun", {{0, 5}, {2, 5}}, {{0, 80, 15, 95}, {32, 80, 47, 95}}},
                      RunsCase{"RowsStayApart", {{1, 1}, {1, 2}}, {{16, 16, 31, 31}, {16, 32, 31, 47}}},
                      RunsCase{"AWholeRow",
                               [] {
                                   std::vector<std::pair<int, int>> all;
                                   // Row 29 is the last one, since 29 * 16 + 15 = 479, and 40
                                   // tiles of 16 pixels span all 640 columns. The run must
                                   // therefore close at the right edge with no unmarked tile after
                                   // it.
                                   for (int c = 0; c < 40; ++c) all.push_back({c, 29});
                                   return all;
                               }(),
                               {{0, 464, 639, 479}}},
                      RunsCase{"TopToBottomLeftToRight",
                               {{39, 0}, {0, 29}, {0, 0}},
                               {{0, 0, 15, 15}, {624, 0, 639, 15}, {0, 464, 15, 479}}}),
    [](const auto& test) { return test.param.name; });

TEST(TileRuns, KeepOnlyThePixelRowsOfTheRunThatChanged) {
    ChangedSpans tiles;
    // markSpan takes a pixel row where markTile takes a tile row: 37 is 2 * 16 + 5.
    tiles.markSpan(3, 37);  // tile (3, 2), its rows 5 and 9
    tiles.markSpan(4, 41);
    tiles.markSpan(9, 47);  // tile (9, 2), its last row only
    std::vector<DirtyRegion> runs;
    collectTileRuns(tiles, runs);
    // A run takes the rows from the first to the last marked in any of its tiles. Tiles 3 and 4
    // share rows 37 to 41, although tile 3 changed only in row 37 and rows 38 to 40 not at all.
    EXPECT_TRUE(sameRegions(runs, {{48, 37, 79, 41}, {144, 47, 159, 47}})) << describe(runs);
}

struct ScaleCase {
    int width;
    int height;
    int expected;
};

class IntegerScale : public ::testing::TestWithParam<ScaleCase> {};

// The smaller of the two whole quotients decides, and it never drops below 1: 3840 x 2160 gives 6
// across but 4 down, so 4, while 0 x 0 still gives 1.
TEST_P(IntegerScale, IsTheLargestWholeMultipleThatFits) {
    const ScaleCase& c = GetParam();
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
