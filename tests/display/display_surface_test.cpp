/*
 * Pins down how the surface turns coordinates, colours and palette values into stored attributes,
 * and what it refuses. Each test starts from a freshly opened surface, and the drawing tests often
 * end in holdsBox, which looks at the whole surface, so a stray pixel fails as surely as a missing
 * one. Tests that set a window send their coordinates through its scaling first. Refused calls
 * must stop with a named error and leave the state alone. BoundedFillTest adds a walled frame for
 * the flood fills, and the last test follows the change marks that the platform takes.
 */
#include "display/display_surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "support/error_matchers.h"

namespace {

// Both corners belong to the box, so {7, 7, 7, 7} is one pixel.
struct Box {
    int x0, y0, x1, y1;
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
// The far corner lies before the near one, so contains() is false everywhere and holdsBox expects
// the outside attribute on every pixel.
constexpr Box noBox{0, 0, -1, -1};

class SurfaceTest : public ::testing::Test {
protected:
    // Opening in the constructor lets a derived fixture draw in its own.
    SurfaceTest() { surface.open(); }

    // 400 world units span 639 columns and 479 rows, which gives scales of 1.5975 and 1.1975.
    void useScenesWindow() { surface.setWindow(-200.0f, -200.0f, 200.0f, 200.0f); }

    // Every pixel inside the box has the attribute, every other pixel the one outside it.
    ::testing::AssertionResult holdsBox(Box box, int inside, int outside = 0) const {
        // Stops at the first wrong pixel, so a failure names one position and not thousands.
        for (int y = 0; y < DisplaySurface::height; ++y)
            for (int x = 0; x < DisplaySurface::width; ++x) {
                const int expected = box.contains(x, y) ? inside : outside;
                if (surface.attributeAt(x, y) != expected)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << int{surface.attributeAt(x, y)}
                           << ", expected " << expected;
            }
        return ::testing::AssertionSuccess();
    }

    DisplaySurface surface;
};

TEST_F(SurfaceTest, OpenLoadsTheStandardPaletteAndForeground) {
    EXPECT_EQ(surface.palette(), DisplaySurface::defaultPalette());
    EXPECT_EQ(surface.palette()[6], (Rgb6{42, 21, 0}));
    EXPECT_EQ(surface.palette()[9], (Rgb6{21, 21, 63}));
    EXPECT_EQ(surface.foreground(), 15);
    EXPECT_FALSE(surface.windowOn());
    EXPECT_TRUE(holdsBox(noBox, 0));
}

TEST_F(SurfaceTest, ScenesWindowMapsWorldCoordinatesLikeTheOriginalRounding) {
    // World x 0 lands on column 319: the exact product lies just below 319.5.
    const struct {
        std::int16_t world;
        int column;
        int row;
    } cases[] = {{-200, 0, 0},  {-100, 160, 120}, {-1, 318, 238},  {0, 319, 240},
                 {1, 321, 241}, {100, 479, 359},  {199, 637, 478}, {200, 639, 479}};
    for (const float x1 : {-200.0f, 200.0f}) {  // corners in either order give the same window
        surface.setWindow(x1, x1, -x1, -x1);
        for (const auto& c : cases) {
            surface.clear();
            surface.setPixel(PointI{c.world, c.world}, 9);
            EXPECT_TRUE(holdsBox({c.column, c.row, c.column, c.row}, 9)) << "integer " << c.world;
            // Reading takes world coordinates as well, so it must resolve to the pixel that was
            // just drawn.
            EXPECT_EQ(surface.getPixel(c.world, c.world), 9) << c.world;
            surface.clear();
            const auto real = static_cast<float>(c.world);
            // The overload for real points must land on the same pixel as the integer one.
            surface.setPixel(PointF{real, real}, 4);
            EXPECT_TRUE(holdsBox({c.column, c.row, c.column, c.row}, 4)) << "real " << c.world;
        }
    }
}

TEST_F(SurfaceTest, RealPixelPointsRoundTiesToEven) {
    // Through a window of scale exactly 1 the ties stay ties, and round in extended precision.
    for (const bool window : {false, true}) {
        surface.clear();
        if (window) surface.setWindow(0.0f, 0.0f, 639.0f, 479.0f);
        // 2.5 goes down to 2 and 3.5 up to 4; rounding halves upwards would give column 3.
        surface.setPixel(PointF{2.5f, 3.5f}, 7);
        // -0.5 rounds to 0 and so stays on the surface.
        surface.setPixel(PointF{-0.5f, 0.5f}, 8);
        EXPECT_EQ(surface.attributeAt(2, 4), 7) << "window " << window;
        EXPECT_EQ(surface.attributeAt(0, 0), 8) << "window " << window;
    }
}

TEST_F(SurfaceTest, SetPixelSettlesColourAndIgnoresPointsOffTheSurface) {
    // The low byte counts, and what is above 15 becomes 15: 0x105 draws 5, while 0x1FF has the low
    // byte 255 and draws 15.
    const struct {
        std::int16_t colour;
        int drawn;
    } cases[] = {{0, 0}, {7, 7}, {15, 15}, {16, 15}, {0x105, 5}, {0x1FF, 15}, {-1, 15}};
    for (const auto& c : cases) {
        // Puts another attribute there first, so that drawing 0 can be told from drawing nothing.
        surface.setPixel(PointI{3, 4}, 9);
        surface.setPixel(PointI{3, 4}, c.colour);
        EXPECT_EQ(surface.attributeAt(3, 4), c.drawn) << c.colour;
    }
    surface.clear();
    // One point just past each of the four edges; they are dropped without an error.
    for (const PointI outside : {PointI{-1, 5}, PointI{640, 5}, PointI{5, -1}, PointI{5, 480}})
        surface.setPixel(outside, 12);
    EXPECT_TRUE(holdsBox(noBox, 0));
}

TEST_F(SurfaceTest, GetPixelGivesMinusOneOffTheSurface) {
    surface.setPixel(PointI{639, 479}, 11);
    EXPECT_EQ(surface.getPixel(639, 479), 11);
    EXPECT_EQ(surface.getPixel(640, 0), -1);
    EXPECT_EQ(surface.getPixel(0, -1), -1);
    EXPECT_EQ(surface.getPixel(-1, 0), -1);
    EXPECT_EQ(surface.getPixel(0, 480), -1);
    useScenesWindow();
    // World (200, 200) resolves to (639, 479), the pixel set before there was a window.
    EXPECT_EQ(surface.getPixel(200, 200), 11);
    // 401 * 1.5975 = 640.6, which rounds to 641.
    EXPECT_EQ(surface.getPixel(201, 0), -1);   // column 641
    EXPECT_EQ(surface.getPixel(0, -201), -1);  // row -1
}

// The 16-bit limit applies to the rounded pixel coordinate, not only to the argument. This differs
// from a point merely off the surface, which is ignored or read as -1.
TEST_F(SurfaceTest, ResolvedCoordinatesBeyond16BitsOverflow) {
    EXPECT_ERROR_STOP(surface.setPixel(PointF{40000.0f, 0.0f}, 1), "Overflow");
    // -32768.6 rounds to -32769, one below the lowest 16-bit value; the second corner is checked
    // as well as the first.
    EXPECT_ERROR_STOP(surface.fillBox(PointF{0.0f, 0.0f}, PointF{0.0f, -32768.6f}, 1), "Overflow");
    useScenesWindow();
    // 32767 lies inside 16 bits as a world coordinate but not as a pixel; the refusal repeats.
    EXPECT_ERROR_STOP(surface.getPixel(32767, 0), "Overflow");
    EXPECT_ERROR_STOP(surface.getPixel(32767, 0), "Overflow");
    // 32568 units above the window's top corner give row -39000, although -32768 itself fits 16
    // bits.
    EXPECT_ERROR_STOP(surface.setPixel(PointI{0, -32768}, 1), "Overflow");
    EXPECT_TRUE(holdsBox(noBox, 0));
}

TEST_F(SurfaceTest, FillBoxClampsToTheSurface) {
    // Corners may come in any order, and a box partly outside is cut at the edge: {-5, 3} and {2,
    // -7} leave columns 0 to 2 and rows 0 to 3. A box wholly outside must draw nothing; clamping
    // its corners alone would turn columns 650 to 700 into a line at column 639.
    const struct {
        PointI a, b;
        Box filled;
    } cases[] = {
        {{0, 233}, {640, 248}, {0, 233, 639, 248}},  // the credits band
        {{650, 10}, {700, 20}, noBox},
        {{10, 20}, {5, 15}, {5, 15, 10, 20}},
        {{-5, 3}, {2, -7}, {0, 0, 2, 3}},
        {{0, 0}, {640, 480}, {0, 0, 639, 479}},
        {{-10, -10}, {-1, 300}, noBox},
        {{100, 480}, {200, 500}, noBox},
        {{7, 7}, {7, 7}, {7, 7, 7, 7}},
    };
    for (const auto& c : cases) {
        surface.clear();
        surface.fillBox(c.a, c.b, 3);
        EXPECT_TRUE(holdsBox(c.filled, 3)) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
    }
}

TEST_F(SurfaceTest, FillBoxSettlesColourWithTheForegroundForMinusOne) {
    const struct {
        std::int16_t colour;
        int drawn;
    } cases[] = {{-1, 6}, {16, 15}, {0x107, 7}, {0, 0}};
    // A foreground other than 15 shows that -1 takes the foreground and is not just cut down to
    // 15.
    surface.setForeground(6);
    for (const auto& c : cases) {
        surface.fillBox(PointI{0, 0}, PointI{1, 1}, c.colour);
        EXPECT_EQ(surface.attributeAt(1, 1), c.drawn) << c.colour;
    }
}

// The corners resolve to (318, 238) and (321, 241), both included, so two world units each way
// fill 4 by 4 pixels.
TEST_F(SurfaceTest, FillBoxThroughTheWindowUsesBothResolvedCorners) {
    useScenesWindow();
    surface.fillBox(PointF{-1.0f, -1.0f}, PointF{1.0f, 1.0f}, 5);
    EXPECT_TRUE(holdsBox({318, 238, 321, 241}, 5));
}

TEST_F(SurfaceTest, SetForegroundRefusesAttributesOutsideTheTable) {
    // Unlike a drawing colour, the foreground is not reduced to its low byte: 0x100 is refused,
    // not taken as 0.
    for (const std::int16_t attribute : {std::int16_t{-1}, std::int16_t{16}, std::int16_t{0x100}})
        EXPECT_ERROR_STOP(surface.setForeground(attribute), "Illegal function call");
    EXPECT_EQ(surface.foreground(), 15);
    surface.setForeground(0);
    EXPECT_EQ(surface.foreground(), 0);
}

TEST_F(SurfaceTest, SetPaletteRefusesBadAttributesAndColours) {
    // Each of the three colour bytes may go up to 63: 64, 64 * 256 and 64 << 16 each exceed it in
    // one field. Bits above the third byte are refused, and so are negative values other than -1.
    // An attribute outside the table is refused even with the colour -1, as 0x1F shows.
    const struct {
        std::int16_t attribute;
        PaletteColor colour;
    } refused[] = {{16, 0},     {-1, 0},       {0x1F, -1},   {3, 64},      {3, 0xC0}, {3, 64 * 256},
                   {3, 0x4000}, {3, 64 << 16}, {3, 1 << 22}, {3, 1 << 30}, {3, -2},   {3, INT32_MIN}};
    for (const auto& c : refused) {
        SCOPED_TRACE(::testing::Message() << c.attribute << " " << c.colour);
        EXPECT_ERROR_STOP(surface.setPalette(c.attribute, c.colour), "Illegal function call");
    }
    // None of the refused calls may have written part of an entry.
    EXPECT_EQ(surface.palette(), DisplaySurface::defaultPalette());
}

TEST_F(SurfaceTest, SetPaletteTakesTheThreeFieldsAndTheAttributesLowByte) {
    // Entry 3 still has its standard colour here, and -1 must leave it with that value.
    surface.setPalette(3, -1);
    EXPECT_EQ(surface.palette()[3], DisplaySurface::defaultPalette()[3]);
    // Red is the low byte, green the middle one and blue the high one.
    surface.setPalette(3, 0x3F2A15);
    EXPECT_EQ(surface.palette()[3], (Rgb6{0x15, 0x2A, 0x3F}));
    // 0x10C has the low byte 12, so entry 12 changes.
    surface.setPalette(0x100 + 12, 63);
    EXPECT_EQ(surface.palette()[12], (Rgb6{63, 0, 0}));
    surface.setPalette(0, 63 * 256);
    EXPECT_EQ(surface.palette()[0], (Rgb6{0, 63, 0}));
}

// Equal corners on one axis leave no width to divide by. The refusal must come before the window
// is switched on.
TEST_F(SurfaceTest, SetWindowRefusesAnEmptyAxis) {
    EXPECT_ERROR_STOP(surface.setWindow(5.0f, 0.0f, 5.0f, 10.0f), "Illegal function call");
    EXPECT_ERROR_STOP(surface.setWindow(0.0f, 7.0f, 10.0f, 7.0f), "Illegal function call");
    EXPECT_FALSE(surface.windowOn());
}

TEST_F(SurfaceTest, ANewWindowReplacesTheCachedMapping) {
    useScenesWindow();
    // Resolves world 0 through the first window, so that a mapping kept from it would send the
    // later drawing to (319, 240).
    EXPECT_EQ(surface.getPixel(0, 0), 0);
    surface.setPixel(PointI{0, 0}, 2);
    EXPECT_EQ(surface.attributeAt(319, 240), 2);
    surface.setWindow(0.0f, 0.0f, 639.0f, 479.0f);
    surface.setPixel(PointI{0, 0}, 4);
    EXPECT_EQ(surface.attributeAt(0, 0), 4);
    surface.resetWindow();
    surface.setPixel(PointI{5, 6}, 1);
    EXPECT_EQ(surface.attributeAt(5, 6), 1);
    EXPECT_EQ(surface.attributeAt(319, 240), 2);  // the window never touches pixels
}

// With no pixel of the border's attribute anywhere, only the surface's edges stop the fill.
TEST_F(SurfaceTest, FloodFillOfAPlainSurfaceCoversEverything) {
    surface.floodFill(PointI{1, 1}, 15, -1);
    EXPECT_TRUE(holdsBox(noBox, 0, 15));
}

// A frame of attribute 4 around (100,100)-(200,200) with a wall from its top down to row 189,
// so the right half is reached only by going down, through the gap, and up again.
class BoundedFillTest : public SurfaceTest {
protected:
    // The order matters: a solid box, its inside cleared to leave a border one pixel wide, then
    // the wall. The wall ends at row 189 and the inside at row 199, so rows 190 to 199 form the
    // gap.
    BoundedFillTest() {
        surface.fillBox(PointI{100, 100}, PointI{200, 200}, 4);
        surface.fillBox(PointI{101, 101}, PointI{199, 199}, 0);
        surface.fillBox(PointI{150, 101}, PointI{150, 189}, 4);
    }

    ::testing::AssertionResult holdsFilledFrame(int paint, int outside) const {
        for (int y = 0; y < DisplaySurface::height; ++y)
            for (int x = 0; x < DisplaySurface::width; ++x) {
                const bool wall = (x == 150 && y >= 101 && y <= 189);
                const Box frame{100, 100, 200, 200}, inside{101, 101, 199, 199};
                // The wall and the one-pixel border must keep 4 whatever the fill did; only the
                // inside and the outside vary between the tests.
                const int expected = wall || (frame.contains(x, y) && !inside.contains(x, y)) ? 4
                                     : inside.contains(x, y)                                  ? paint
                                                                                              : outside;
                if (surface.attributeAt(x, y) != expected)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << int{surface.attributeAt(x, y)};
            }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(BoundedFillTest, StopsAtTheBorderAndGoesAroundCorners) {
    // Starts left of the wall, so the right half proves that the fill went through the gap and
    // back up.
    surface.floodFill(PointI{120, 120}, 2, 4);
    EXPECT_TRUE(holdsFilledFrame(2, 0));
}

TEST_F(BoundedFillTest, PassesThroughPixelsThatAlreadyHaveThePaint) {
    // A line of paint across the left half: everything below it is reached only through it.
    surface.fillBox(PointI{101, 150}, PointI{149, 150}, 2);
    // Starts above the line; a fill that took painted pixels as finished would leave the lower
    // left and the whole right half at 0.
    surface.floodFill(PointI{120, 120}, 2, 4);
    EXPECT_TRUE(holdsFilledFrame(2, 0));
}

TEST_F(BoundedFillTest, WithTheBorderAsPaintGoesAroundTheWallToo) {
    // The paint closes what it covers: the fill's fast scans of whole rows.
    surface.floodFill(PointI{120, 120}, 4, -1);
    EXPECT_TRUE(holdsFilledFrame(4, 0));
    // The frame is solid 4 by now and acts as the border for the outside, so this fill leaves the
    // whole surface at 4.
    surface.floodFill(PointI{639, 0}, 4, -1);
    EXPECT_TRUE(holdsBox(noBox, 0, 4));
}

TEST_F(BoundedFillTest, DoesNothingFromTheBorderOrOffTheSurface) {
    // Starts on a border pixel, which must end the fill before it paints; the next two start off
    // the surface.
    surface.floodFill(PointI{100, 100}, 2, 4);
    surface.floodFill(PointI{-1, 5}, 2, 4);
    surface.floodFill(PointI{5, 480}, 2, 4);
    EXPECT_TRUE(holdsFilledFrame(0, 0));
}

// The paint is settled before it is used, and the frame keeps this fill out of the inside.
TEST_F(BoundedFillTest, OutsideTheFrameFillsUpToTheSurfaceEdges) {
    surface.floodFill(PointI{0, 479}, 20, 4);  // paint settles to 15
    EXPECT_TRUE(holdsFilledFrame(0, 15));
}

TEST_F(SurfaceTest, BorderMinusOneMeansThePaint) {
    surface.fillBox(PointI{10, 10}, PointI{20, 20}, 9);
    surface.fillBox(PointI{11, 11}, PointI{19, 19}, 0);
    // If -1 meant no border at all, the paint would run past the ring of 9 and cover the surface.
    surface.floodFill(PointI{15, 15}, 9, -1);
    EXPECT_TRUE(holdsBox({10, 10, 20, 20}, 9));
}

TEST_F(SurfaceTest, TracksChangedPixelsForThePlatform) {
    EXPECT_TRUE(surface.changes().takePaletteChanged());  // open loads the palette
    // Taking the marks also clears them, so opening's full set must be drained before single
    // changes can be told apart.
    const ChangedSpans opened = surface.changes().takeTiles();
    EXPECT_TRUE(opened.contains(0, 0));
    EXPECT_TRUE(opened.contains(39, 29));
    EXPECT_TRUE(surface.changes().takeTiles().empty());
    EXPECT_FALSE(surface.changes().takePaletteChanged());

    surface.setPixel(PointI{5, 6}, 1);
    surface.setPixel(PointI{-1, 300}, 1);
    EXPECT_EQ(surface.getPixel(600, 400), 0);
    const ChangedSpans pixels = surface.changes().takeTiles();
    // There is one word for each pixel row and one bit for each 16 columns: x = 5 falls in bit 0
    // of row 6.
    EXPECT_EQ(pixels.spanBits[6], 1u);
    // Row 300 lies in tile row 300 / 16 = 18.
    EXPECT_EQ(pixels.tileRow(18), 0u) << "a pixel off the surface marked a change";

    surface.fillBox(PointI{630, 470}, PointI{700, 500}, 2);
    const ChangedSpans box = surface.changes().takeTiles();
    // The box is cut at column 639, and 630 / 16 = 39 is the last bit; row 469 above it stays
    // unmarked.
    EXPECT_EQ(box.spanBits[470], std::uint64_t{1} << 39);
    EXPECT_EQ(box.spanBits[469], 0u);
    surface.fillBox(PointI{650, 10}, PointI{700, 20}, 2);
    EXPECT_TRUE(surface.changes().takeTiles().empty());

    // Only a different value counts as a change: entry 2 is already green 42, which is 0x2A in the
    // middle byte, so neither call marks the palette.
    surface.setPalette(2, -1);
    surface.setPalette(2, 0x002A00);  // the value it already has
    EXPECT_FALSE(surface.changes().takePaletteChanged());
    surface.setPalette(2, 0);
    EXPECT_TRUE(surface.changes().takePaletteChanged());
}

}  // namespace
