/*
 * Pins down the arithmetic and the drawing of single dots, without a scene around them. A dot's
 * row is fixed when it is placed, while its x follows radius * sin(angle + phase). The placement
 * tests draw from seeded generators; the drawing tests use an opened surface and compare
 * attributes, where 15 is the background, 14 a dot, and anything below 15 hides a dot that moves
 * left. A step remembers the old position, puts back the attribute kept in `under`, then saves the
 * one at the new position before the dot may cover it.
 */
#include "effects/dot_step.h"

#include <gtest/gtest.h>

#include <cmath>

#include "display/display_surface.h"
#include "numeric/numeric_conventions.h"
#include "support/error_matchers.h"

namespace {

// The window spans -200 to 200 on both axes, so the tests can use negative world coordinates, and
// the outermost rows and radii of 175 stay inside.
struct DotSurface {
    DotSurface() {
        surface.open();
        surface.setWindow(-200.0f, -200.0f, 200.0f, 200.0f);
    }
    DisplaySurface surface;
};

RandomGenerator generatorWithSeed(std::uint32_t seed) {
    RandomGenerator random;
    random.setSeed(seed);
    return random;
}

}  // namespace

// The row is i / count * 350 - 175, rounded half to even: 1 of 2 gives 175 - 175 = 0. A count
// above 100 is taken as 100, so 1 of 250 lands on -172 just like 1 of 100.
TEST(DotRow, SpacesTheRowsEvenlyDownTo175) {
    const struct {
        std::int16_t i, count, row;
    } cases[] = {
        {1, 2, 0},       {2, 2, 175},  {1, 1, 175},     {1, 100, -172},  // -171.5 to even
        {2, 100, -168},  {50, 100, 0}, {100, 100, 175}, {1, 250, -172},
        {100, 250, 175},  // above 100: as for 100, so every row is on the surface
    };
    for (const auto& c : cases) EXPECT_EQ(dotRow(c.i, c.count), c.row) << c.i << " of " << c.count;
}

// Where i / count * 350 is a tie once rounded to double, and the exact product of the rounded
// quotient is not: rounded before the subtraction, the tie goes to even; a fused multiply-add
// (which compilers for 64-bit ARM emit unless told not to) would move the dot a row.
TEST(DotRow, RoundsTheProductBeforeTheSubtraction) {
    const struct {
        std::int16_t i, count, row;
    } cases[] = {
        {9, 20, -18},   {19, 20, 158},  {19, 28, 62},  {27, 60, -18}, {39, 60, 52},  {57, 60, 158},
        {33, 100, -60}, {45, 100, -18}, {53, 100, 10}, {65, 100, 52}, {71, 100, 74}, {95, 100, 158},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dotRow(c.i, c.count), c.row) << c.i << " of " << c.count;
        // For 9 of 20 the rounded product is 157.5, which gives -17.5 and the even row -18. The
        // double nearest to 0.45 lies slightly above it, so the fused result stays just above
        // -17.5 and rounds to -17.
        const double fused = std::fma(static_cast<double>(c.i) / c.count, 350.0, -175.0);
        EXPECT_NE(std::lrint(fused), c.row)
            << c.i << " of " << c.count << ": fused, it would be the same row";
    }
}

TEST(DotRow, RowsOfAHundredDotsRunFromMinus172To175) {
    // Lies below the lowest row, so the first comparison holds. Strictly rising rows mean that no
    // two of the hundred dots share one.
    std::int16_t previous = -176;
    for (std::int16_t i = 1; i <= 100; ++i) {
        const std::int16_t row = dotRow(i, 100);
        EXPECT_GT(row, previous) << i;
        EXPECT_GE(row, -172);
        EXPECT_LE(row, 175);
        previous = row;
    }
}

TEST(AnimatedDotCount, IsTheCountUpTo100AndNoneBelow1) {
    EXPECT_EQ(animatedDotCount(-5), 0);
    EXPECT_EQ(animatedDotCount(0), 0);
    EXPECT_EQ(animatedDotCount(1), 1);
    EXPECT_EQ(animatedDotCount(100), 100);
    EXPECT_EQ(animatedDotCount(6553), 100);
}

TEST(PlaceDots, StartsEveryDotAtLeast50UnitsFromTheAxis) {
    for (const std::uint32_t seed : {0x050000u, 0x58F500u, 0x123456u, 0xFFFFFFu}) {
        RandomGenerator random = generatorWithSeed(seed);
        const DotTable dots = placeDots(random, 100);
        for (const Dot& dot : dots) {
            EXPECT_GE(std::abs(dot.radius), 50) << seed;
            EXPECT_LE(std::abs(dot.radius), 175) << seed;
            EXPECT_GE(dot.angle, 0.0f);
            EXPECT_LT(dot.angle, 6.28f);
            // A large radius alone is not enough: 175 at angle 0.1 would start only about 17 units
            // from the axis. So the product is bounded too, before it is rounded to x.
            EXPECT_GE(std::fabs(static_cast<float>(dot.radius) * std::sin(dot.angle)), 50.0f);
            EXPECT_EQ(dot.y, dot.row);
            EXPECT_EQ(dot.prevY, dot.row);
        }
    }
}

// Radius and angle are drawn for the whole table even when the count is 0 or 1, so whatever uses
// the generator next gets the same numbers. Only the rows depend on the count.
TEST(PlaceDots, DrawsTheSameNumbersWhateverTheCount) {
    RandomGenerator forOne = generatorWithSeed(0x58F500);
    RandomGenerator forHundred = forOne;
    RandomGenerator forNone = forOne;
    DotTable one;
    // For dot 95 that row would be 33250 - 175 = 33075, above the 32767 that a 16-bit row can
    // hold.
    ASSERT_NO_THROW(one = placeDots(forOne, 1)) << "a row of 95 / 1 * 350 - 175 would overflow";
    const DotTable hundred = placeDots(forHundred, 100);
    const DotTable none = placeDots(forNone, 0);
    EXPECT_EQ(forOne.seed(), forHundred.seed());
    EXPECT_EQ(forNone.seed(), forHundred.seed());
    for (std::size_t i = 0; i < hundred.size(); ++i) {
        EXPECT_EQ(one[i].radius, hundred[i].radius) << i;
        EXPECT_EQ(one[i].angle, hundred[i].angle) << i;
        EXPECT_EQ(none[i].radius, hundred[i].radius) << i;
        EXPECT_EQ(none[i].angle, hundred[i].angle) << i;
    }
    EXPECT_EQ(one[0].row, 175);
    EXPECT_EQ(one[1].row, 0) << "a dot beyond the count gets no row";
    EXPECT_EQ(none[0].row, 0);
}

// The phase is added to the angle: 100 sin(1 + 0.15) = 91.3, so x goes from 84 to 91 while prevX
// keeps 84. A negative radius mirrors the dot to the other side of the axis.
TEST(MoveDot, RemembersThePositionAndTurnsByThePhase) {
    Dot dot{.radius = 100, .angle = 1.0f, .x = 84};
    moveDot(dot, 0.15f);
    EXPECT_EQ(dot.prevX, 84);
    EXPECT_EQ(dot.x, std::lround(100.0 * std::sin(1.15)));
    Dot mirrored{.radius = -100, .angle = 1.0f};
    startDot(mirrored);
    EXPECT_EQ(mirrored.x, -84);  // -100 sin 1 = -84.1
}

TEST(DrawDot, HidesADotMovingLeftOverThePicture) {
    const struct {
        const char* what;
        std::int16_t prevX, x;
        std::int16_t covered;
        bool drawn;
    } cases[] = {
        {"moving left over the picture", 60, 58, 3, false},
        {"moving left over another dot", 60, 58, 14, false},
        {"moving left over the background", 60, 58, 15, true},
        {"moving right over the picture", 56, 58, 3, true},
        {"not moving, over the picture", 58, 58, 3, true},
    };
    for (const auto& c : cases) {
        DotSurface fixture;
        DisplaySurface& surface = fixture.surface;
        surface.setPixel(PointI{c.x, 20}, c.covered);
        // `under` starts at 5, an attribute that no case puts on the surface, so the check below
        // proves that showDot saved the covered one even when the dot stays hidden.
        Dot dot{.x = c.x, .y = 20, .prevX = c.prevX, .prevY = 20, .under = 5};
        showDot(dot, surface);
        EXPECT_EQ(dot.under, c.covered) << c.what;
        EXPECT_EQ(surface.getPixel(c.x, 20), c.drawn ? 14 : c.covered) << c.what;
    }
}

TEST(DrawDot, PutsBackWhatItCoveredAndShowsAgainOverTheBackground) {
    DotSurface fixture;
    DisplaySurface& surface = fixture.surface;
    // Background 15 with a piece of picture (attribute 3) at world x 50..59 of row 20.
    surface.fillBox(PointI{-200, -200}, PointI{200, 200}, 15);
    for (std::int16_t x = 50; x <= 59; ++x) surface.setPixel(PointI{x, 20}, 3);
    const auto pixelAt = [&](std::int16_t x) { return surface.getPixel(x, 20); };

    Dot dot{.radius = 0, .row = 20, .x = 62, .y = 20, .prevY = 20};
    showDot(dot, surface);  // the first drawing, over the background
    ASSERT_EQ(pixelAt(62), 14);
    const std::int16_t path[] = {57, 52, 47};  // into the picture, through it and out again
    // The old x must reach prevX before the new one is stored, because that is where drawDot puts
    // `under` back. At 57 the 15 returns to 62 and the dot hides over 3; at 52 it hides again; at
    // 47 it finds 15 and is drawn.
    for (const std::int16_t x : path) {
        dot.prevX = dot.x;
        dot.x = x;
        drawDot(dot, surface);
    }
    EXPECT_EQ(pixelAt(62), 15);
    EXPECT_EQ(pixelAt(57), 3);
    EXPECT_EQ(pixelAt(52), 3);
    EXPECT_EQ(pixelAt(47), 14) << "shows again over the background";
    EXPECT_EQ(dot.under, 15);
}
