/*
 * Runs the orbiting dots on the virtual platform, first step by step through OrbitDots and then
 * through runOrbitDots until a key. enter reseeds the generator from the clock, places the dots
 * and draws them once; runFrame then moves and redraws them, and turn advances the phase. The
 * rig's fixed start time makes the seed repeatable. Damage is found by comparing the attributes
 * with a copy taken before the scene starts.
 */
#include "effects/orbit_dots.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/scenes.h"
#include "numeric/numeric_conventions.h"
#include "scene_rig.h"

namespace {

// The surface as the driver leaves it for the scene: background 15 and a picture in the middle.
void putPicture(DisplaySurface& surface) {
    surface.fillBox(PointI{0, 0}, PointI{639, 479}, 15);
    // Attribute 3 is below 15, so dots that move left vanish over this block.
    surface.fillBox(PointI{200, 100}, PointI{439, 379}, 3);
}

// Restates the hiding rule from the dot's own state: it is left out only when it moves left and
// `under` is below 15. A dot at rest or moving right is drawn whatever it covers.
bool drawnThisFrame(const Dot& dot) { return !(dot.prevX > dot.x && dot.under < 15); }

}  // namespace

TEST(OrbitDots, EnterReseedsPlacesTheDotsFlashesAndDrawsThem) {
    SceneRig rig(100);
    DisplaySurface& surface = rig.surface;
    putPicture(surface);
    // Copied before enter changes the rig's generator. Equal seeds afterwards show that reseeding
    // and placing account for all the numbers enter draws.
    RandomGenerator expected = rig.random;
    expected.reseed(static_cast<double>(secondsSinceMidnight(timeOfDayFromHundredths(fixedStartHundredths))));
    const DotTable expectedDots = placeDots(expected, 100);

    OrbitDots orbit;
    orbit.enter(rig.scene, rig.objectCount);
    EXPECT_EQ(rig.random.seed(), expected.seed());
    EXPECT_TRUE(surface.windowOn());
    EXPECT_EQ(surface.palette()[15], (Rgb6{0, 0, 0}));
    EXPECT_FLOAT_EQ(orbit.phase(), 0.1f);
    ASSERT_EQ(orbit.animated().size(), 100u);
    for (std::size_t i = 0; i < 100; ++i) {
        const Dot& dot = orbit.animated()[i];
        EXPECT_EQ(dot.radius, expectedDots[i].radius);
        EXPECT_EQ(dot.row, expectedDots[i].row);
        EXPECT_GE(std::abs(dot.x), 50) << "dot " << i + 1;
        // prevX is 0: a dot left of the axis shows only over the background.
        EXPECT_EQ(surface.getPixel(dot.x, dot.y), drawnThisFrame(dot) ? 14 : dot.under);
    }
}

TEST(OrbitDots, NeverDamagesThePictureOrTheBackground) {
    // With 100 dots every dot has a row of its own, so no two dots ever meet.
    SceneRig rig(100);
    DisplaySurface& surface = rig.surface;
    putPicture(surface);
    const DisplaySurface::Attributes picture = surface.attributes();
    OrbitDots orbit;
    orbit.enter(rig.scene, rig.objectCount);
    int hiddenSeen = 0;
    for (int frame = 1; frame <= 150; ++frame) {
        orbit.runFrame(rig.scene);
        int drawn = 0;
        for (const Dot& dot : orbit.animated()) {
            if (drawnThisFrame(dot)) {
                ++drawn;
                ASSERT_EQ(surface.getPixel(dot.x, dot.y), 14) << "frame " << frame;
            } else {
                ++hiddenSeen;
                ASSERT_EQ(surface.getPixel(dot.x, dot.y), dot.under) << "frame " << frame;
            }
        }
        int changed = 0;
        for (std::size_t p = 0; p < picture.size(); ++p)
            if (surface.attributes()[p] != picture[p]) ++changed;
        // A drawn dot changes one pixel to 14 and a hidden one changes none. A pixel not put back
        // after an earlier frame would push the changes above the number of drawn dots.
        ASSERT_EQ(changed, drawn) << "frame " << frame;
    }
    // Makes sure the run really met hidden dots, so the branch for them was tested.
    EXPECT_GT(hiddenSeen, 0);
}

TEST(OrbitDots, ThePhaseStartsAt015AndWrapsAt628) {
    SceneRig rig(0);
    OrbitDots orbit;
    orbit.enter(rig.scene, rig.objectCount);
    orbit.turn();
    EXPECT_FLOAT_EQ(orbit.phase(), 0.15f);
    bool wrapped = false;
    // enter leaves the phase at 0.1, so turn 124 reaches 6.3 and wraps to 0.02. 300 turns are
    // enough to wrap twice.
    for (int frame = 2; frame <= 300; ++frame) {
        const float before = orbit.phase();
        orbit.turn();
        EXPECT_LE(orbit.phase(), 6.28f);
        if (orbit.phase() < before) {
            wrapped = true;
            EXPECT_FLOAT_EQ(orbit.phase(), before + 0.05f - 6.28f);
        }
    }
    EXPECT_TRUE(wrapped);
}

TEST(RunOrbitDots, RunsWithAnyCountAndEndsOnAKey) {
    const struct {
        std::int16_t count;
        std::size_t animated;
    } cases[] = {{0, 0}, {-2, 0}, {1, 1}, {2, 2}, {100, 100}, {6553, 100}};
    for (const auto& c : cases) {
        SceneRig rig(c.count, {30});
        putPicture(rig.surface);
        const DisplaySurface::Attributes picture = rig.surface.attributes();
        EXPECT_NO_THROW(runOrbitDots(rig.scene, rig.objectCount)) << c.count;
        EXPECT_EQ(rig.platform.tick(), 30) << c.count;
        EXPECT_TRUE(rig.surface.windowOn()) << "the driver resets the window";
        std::size_t changed = 0;
        for (std::size_t p = 0; p < picture.size(); ++p)
            if (rig.surface.attributes()[p] != picture[p]) ++changed;
        // Dots left on the screen at the end change one pixel each and hidden ones none, so the
        // count is an upper limit, not an exact number.
        EXPECT_LE(changed, c.animated) << c.count;
        if (c.animated == 0) {
            EXPECT_EQ(changed, 0u) << c.count;
        }
    }
}

// If the draws depended on the count, whatever uses the generator after this scene would change
// with it.
TEST(RunOrbitDots, DrawsTheSameRandomNumbersWithOneDotAsWithAHundred) {
    SceneRig one(1, {3});
    SceneRig hundred(100, {3});
    runOrbitDots(one.scene, one.objectCount);
    runOrbitDots(hundred.scene, hundred.objectCount);
    EXPECT_EQ(one.random.seed(), hundred.random.seed());
}
