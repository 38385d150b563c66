/*
 * Checks placing, updating and drawing a single star against a real surface. Most tests set a
 * star's fields by hand, run one step and compare the fields and pixels it leaves. Random draws
 * are checked by copying the generator beforehand and replaying the copy, so the expectations must
 * draw in the same order as the step. The last test runs an update and then a draw on the same
 * star, as a frame does.
 */
#include "effects/star_step.h"

#include <gtest/gtest.h>

#include <cmath>

#include "display/display_surface.h"
#include "numeric/numeric_conventions.h"
#include "scene_rig.h"

namespace {

// The scene's world window on an open, black surface.
struct StarSurface {
    StarSurface() {
        surface.open();
        // World y grows downward here: -200 is the first row, and 201 lies below the last one.
        surface.setWindow(-200.0f, -200.0f, 200.0f, 200.0f);
    }
    DisplaySurface surface;
};

// A field coordinate worked out apart from the code under test: the exact value of r * 4000 -
// 2000, to the nearest integer, ties to even.
int fieldCoordinate(float r) {
    // A double holds a float times 4000 exactly, so the only rounding to an integer is the one
    // nearbyint does: r = 0.5 gives 0.
    return static_cast<int>(std::nearbyint(static_cast<double>(r) * 4000.0 - 2000.0));
}

}  // namespace

TEST(PlaceStar, DrawsXThenYThenDepth) {
    RandomGenerator random;
    RandomGenerator expected = random;
    const Star star = placeStar(random);
    EXPECT_EQ(star.x, fieldCoordinate(expected.nextUniform()));
    EXPECT_EQ(star.y, fieldCoordinate(expected.nextUniform()));
    EXPECT_FLOAT_EQ(star.z, expected.nextUniform() * 20.0f + 1.0f);
    EXPECT_EQ(random.seed(), expected.seed());
    EXPECT_EQ(star.screenX, 0);
    EXPECT_EQ(star.under, 0);
}

TEST(UpdateStar, DriftsRemembersProjectsWithTheOldDepthAndStepsCloser) {
    StarSurface fixture;
    RandomGenerator random;
    const std::uint32_t seedBefore = random.seed();
    Star star{.x = 100, .y = -50, .z = 5.0f, .screenX = 7, .screenY = 8, .prevX = 1, .prevY = 2};
    updateStar(star, Drift{3, -2}, fixture.surface, random);
    EXPECT_EQ(star.x, 103);
    EXPECT_EQ(star.y, -52);
    EXPECT_EQ(star.prevX, 7);
    EXPECT_EQ(star.prevY, 8);
    EXPECT_EQ(star.screenX, 21);   // 103 / 5 = 20.6
    // This value pins the old depth. With the stepped depth 4.8, x would still round to 21
    // (21.46), but y would be -10.83 and round to -11.
    EXPECT_EQ(star.screenY, -10);  // -52 / 5 = -10.4
    EXPECT_EQ(star.z, 5.0f - 0.2f);
    EXPECT_EQ(random.seed(), seedBefore) << "a star that stays draws no random number";
}

TEST(UpdateStar, RespawnsAtDepth20WhenItsDepthFallsTo1OrBelow) {
    // One step takes 0.2 off: 1.1 falls to 0.9 and 1.2 to exactly 1.0 in float, so both respawn,
    // while 1.25 only falls to 1.05 and stays.
    const struct {
        float depth;
        bool respawned;
    } cases[] = {{1.1f, true}, {1.2f, true}, {1.25f, false}, {20.0f, false}};
    for (const auto& c : cases) {
        StarSurface fixture;
        RandomGenerator random;
        RandomGenerator expected = random;
        Star star{.x = 30, .y = 40, .z = c.depth};
        updateStar(star, Drift{}, fixture.surface, random);
        // The projection is this frame's, made with the depth before the step, either way.
        EXPECT_EQ(star.screenX, std::lround(30.0f / c.depth)) << c.depth;
        if (c.respawned) {
            EXPECT_EQ(star.x, fieldCoordinate(expected.nextUniform())) << c.depth;
            EXPECT_EQ(star.y, fieldCoordinate(expected.nextUniform())) << c.depth;
            EXPECT_EQ(star.z, 20.0f) << c.depth;
        } else {
            EXPECT_EQ(star.x, 30) << c.depth;
            EXPECT_EQ(star.z, c.depth - 0.2f) << c.depth;
        }
        // A respawn has advanced the expected generator by two draws, x and y, since the new depth
        // is fixed; a star that stays has advanced it by none.
        EXPECT_EQ(random.seed(), expected.seed()) << c.depth;
    }
}

TEST(UpdateStar, RespawnsWhenItsProjectionLeavesTheSurface) {
    const struct {
        std::int16_t x, y;
        bool respawned;
    } cases[] = {
        {800, 0, false},   // projected to world x 200: the last column
        {804, 0, true},    // 201: beyond it
        {-804, 0, true},   // -201
        {0, 804, true},    // below the last row
        {0, -800, false},  // world y -200: the first row
    };
    for (const auto& c : cases) {
        StarSurface fixture;
        RandomGenerator random;
        // Depth 4 steps to 3.8, well above 1, so only the projection can cause a respawn, and a
        // depth of 20 afterwards marks one.
        Star star{.x = c.x, .y = c.y, .z = 4.0f};
        updateStar(star, Drift{}, fixture.surface, random);
        EXPECT_EQ(star.z == 20.0f, c.respawned) << c.x << ", " << c.y;
    }
}

TEST(DrawStar, ColoursAStarByItsDepth) {
    // The colour starts at 6 and rises by one for each full 7 of depth: 13.9 gives 6 + 1 = 7, and
    // 14 gives 6 + 2 = 8.
    const struct {
        float depth;
        std::uint8_t attribute;
    } cases[] = {{1.0f, 6}, {6.9f, 6}, {7.0f, 7}, {13.9f, 7}, {14.0f, 8}, {20.0f, 8}};
    for (const auto& c : cases) {
        StarSurface fixture;
        Star star{.z = c.depth, .screenX = 10, .screenY = -20};
        drawStar(star, fixture.surface);
        EXPECT_EQ(star.under, 0) << c.depth;
        EXPECT_EQ(fixture.surface.getPixel(10, -20), c.attribute) << c.depth;
    }
}

TEST(DrawStar, ErasesOnlyWhereItWasDrawn) {
    StarSurface fixture;
    DisplaySurface& surface = fixture.surface;
    Star star{.z = 3.0f, .screenX = 10, .screenY = 10};
    drawStar(star, surface);
    ASSERT_EQ(surface.getPixel(10, 10), 6);
    // Stands in for updateStar, which moves the last screen position into prevX and prevY.
    star.prevX = 10;
    star.prevY = 10;
    star.screenX = 12;
    drawStar(star, surface);
    EXPECT_EQ(surface.getPixel(10, 10), 0) << "the drawn star is erased when it moves on";
    EXPECT_EQ(surface.getPixel(12, 10), 6);
}

TEST(DrawStar, PassesBehindTextWithoutDamagingIt) {
    StarSurface fixture;
    DisplaySurface& surface = fixture.surface;
    surface.setPixel(PointI{10, 10}, 9);
    // The nonzero under says the star was not drawn last time, so nothing is erased at (50, 50).
    // The draw then replaces it with the 9 found at (10, 10), which also blocks the erase in the
    // second draw.
    Star star{.z = 3.0f, .screenX = 10, .screenY = 10, .prevX = 50, .prevY = 50, .under = 6};
    drawStar(star, surface);
    EXPECT_EQ(star.under, 9);
    EXPECT_EQ(surface.getPixel(10, 10), 9) << "not drawn over the text";
    star.prevX = 10;
    star.prevY = 10;
    star.screenX = 12;
    drawStar(star, surface);
    EXPECT_EQ(surface.getPixel(10, 10), 9) << "and not erased from it";
    EXPECT_EQ(surface.getPixel(12, 10), 6);
}

TEST(DrawStar, NeitherDrawsNorErasesAStarOffTheSurface) {
    StarSurface fixture;
    DisplaySurface& surface = fixture.surface;
    RandomGenerator random;
    // Flies off the right edge in this frame: respawned, yet drawn at this frame's projection.
    Star star{.x = 804, .y = 0, .z = 4.0f, .screenX = 150, .screenY = 0, .under = 6};
    surface.setPixel(PointI{150, 0}, 7);  // where it was last frame, not drawn by it
    updateStar(star, Drift{}, surface, random);
    ASSERT_EQ(star.z, 20.0f);
    drawStar(star, surface);
    // The projection, 804 / 4 = 201, is off the surface, so the pixel read there gives -1. Not
    // being 0, it stops the draw just as text would.
    EXPECT_EQ(star.under, -1);
    EXPECT_EQ(surface.getPixel(150, 0), 7);
    EXPECT_EQ(pixelsOf(surface, 0), DisplaySurface::width * DisplaySurface::height - 1);
}
