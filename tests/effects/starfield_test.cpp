#include "effects/starfield.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/scenes.h"
#include "numeric/numeric_conventions.h"
#include "scene_rig.h"

namespace {

int fieldCoordinate(float r) {
    return static_cast<int>(std::nearbyint(static_cast<double>(r) * 4000.0 - 2000.0));
}

// The generator as the scene leaves it after its reseed at the fixed start time.
RandomGenerator reseededAtStart(const RandomGenerator& before) {
    RandomGenerator expected = before;
    expected.reseed(static_cast<double>(secondsSinceMidnight(timeOfDayFromHundredths(fixedStartHundredths))));
    return expected;
}

}  // namespace

TEST(Starfield, EnterSetsTheStarColoursTheWindowAndTheFirstStars) {
    SceneRig rig(3);
    const RandomGenerator before = rig.random;
    Starfield field(rig.credits, rig.font);
    field.enter(rig.scene, rig.objectCount);

    const DisplaySurface::Palette& palette = rig.surface.palette();
    EXPECT_EQ(palette[6], (Rgb6{63, 63, 63}));
    EXPECT_EQ(palette[7], (Rgb6{48, 48, 48}));
    EXPECT_EQ(palette[8], (Rgb6{32, 32, 32}));
    EXPECT_EQ(palette[9], (Rgb6{0, 50, 63}));
    EXPECT_EQ(palette[12], (Rgb6{0, 63, 50}));
    EXPECT_EQ(rig.surface.foreground(), 6);
    EXPECT_TRUE(rig.surface.windowOn());

    RandomGenerator expected = reseededAtStart(before);
    ASSERT_EQ(field.stars().size(), 3u);
    for (const Star& star : field.stars()) {
        EXPECT_EQ(star.x, fieldCoordinate(expected.nextUniform()));
        EXPECT_EQ(star.y, fieldCoordinate(expected.nextUniform()));
        EXPECT_FLOAT_EQ(star.z, expected.nextUniform() * 20.0f + 1.0f);
    }
    EXPECT_EQ(rig.random.seed(), expected.seed());
}

TEST(Starfield, ChoosesANewDriftAtTheEndOfEvery50thFrame) {
    SceneRig rig(20);
    Starfield field(rig.credits, rig.font);
    field.enter(rig.scene, rig.objectCount);
    for (int frame = 1; frame <= 49; ++frame) field.runFrame(rig.scene);
    EXPECT_EQ(field.drift().x, 0);
    EXPECT_EQ(field.drift().y, 0);
    EXPECT_EQ(field.frameCount(), 49);

    // Frame 50: the stars move (respawns draw too), then the drift takes the next two numbers.
    field.updateStars(rig.scene);
    RandomGenerator expected = rig.random;
    field.countFrame(rig.scene);
    const int targetX = fieldCoordinate(expected.nextUniform());
    const int targetY = fieldCoordinate(expected.nextUniform());
    EXPECT_EQ(field.drift().x, static_cast<int>(std::nearbyint(targetX / 50.0)));
    EXPECT_EQ(field.drift().y, static_cast<int>(std::nearbyint(targetY / 50.0)));
    EXPECT_EQ(field.frameCount(), 0);
    EXPECT_EQ(rig.random.seed(), expected.seed());

    // Frame 51 moves every star that stays by the new drift.
    rig.scene.waitVerticalRetrace();
    field.drawStars(rig.scene);
    const std::vector<Star> before(field.stars().begin(), field.stars().end());
    field.updateStars(rig.scene);
    int stayed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Star& star = field.stars()[i];
        if (star.z == 20.0f) continue;  // respawned
        ++stayed;
        EXPECT_EQ(star.x, before[i].x + field.drift().x);
        EXPECT_EQ(star.y, before[i].y + field.drift().y);
    }
    EXPECT_GT(stayed, 0);
}

TEST(Starfield, ShowsTheFirstCreditLineOnlyAfterMoreThanASecond) {
    SceneRig rig(0);
    Starfield field(rig.credits, rig.font);
    field.enter(rig.scene, rig.objectCount);
    // Frame f checks the clock at tick f - 1: 60 ticks are exactly one second, not more.
    for (int frame = 1; frame <= 61; ++frame) {
        field.runFrame(rig.scene);
        ASSERT_EQ(textPixelsInBand(rig.surface), 0) << "frame " << frame;
    }
    field.runFrame(rig.scene);
    EXPECT_EQ(textPixelsInBand(rig.surface), 1 * glyphPixels);  // item 1, "A"
}

TEST(Starfield, SkipsTheLineInTheFrameWhoseCountReaches50AndNeverShowsTheEndMarker) {
    SceneRig rig(0);
    Starfield field(rig.credits, rig.font);
    field.enter(rig.scene, rig.objectCount);
    // A second and more between frames: a line is due in every frame.
    std::vector<int> shownLength;
    for (int frame = 1; frame <= 53; ++frame) {
        rig.waitTicks(61);
        field.runFrame(rig.scene);
        shownLength.push_back(textPixelsInBand(rig.surface) / glyphPixels);
    }
    // The items are "A", "AB", "ABC" and ".end.", which gives way to "A" again.
    std::vector<int> expected;
    int next = 0;
    for (int frame = 1; frame <= 53; ++frame) {
        if (frame == 50) {
            expected.push_back(expected.back());  // the band keeps frame 49's line
            continue;
        }
        expected.push_back(next % 3 + 1);
        ++next;
    }
    EXPECT_EQ(shownLength, expected);
}

TEST(Starfield, DrawsEachStarInItsDepthColourAndLeavesNoTrail) {
    SceneRig rig(200);
    Starfield field(rig.credits, rig.font);
    field.enter(rig.scene, rig.objectCount);
    const DisplaySurface& surface = rig.surface;
    for (int frame = 1; frame <= 120; ++frame) {
        field.runFrame(rig.scene);
        int drawn = 0;
        for (const Star& star : field.stars())
            if (star.under == 0) ++drawn;
        const int lit = pixelsOf(surface, 6) + pixelsOf(surface, 7) + pixelsOf(surface, 8);
        const int text = pixelsOf(surface, glyphAttribute);
        // Stars erase only themselves: nothing but black, star pixels and text.
        ASSERT_EQ(pixelsOf(surface, 0) + lit + text, DisplaySurface::width * DisplaySurface::height);
        // A later star can erase an earlier one's pixel, never add one.
        ASSERT_LE(lit, drawn) << "frame " << frame;
        ASSERT_GT(lit, 0) << "frame " << frame;
    }
}

TEST(RunStarfield, EndsOnAKeyAndLeavesTheBandClearAndTheStarColoursFaded) {
    const struct { std::int16_t count; } cases[] = {{0}, {-3}, {1}, {50}};
    for (const auto& c : cases) {
        SceneRig rig(c.count, {100});
        runStarfield(rig.scene, rig.objectCount, rig.credits, rig.font);
        const DisplaySurface& surface = rig.surface;
        // The key comes as tick 100 begins; that frame is finished, the next one is not begun.
        EXPECT_EQ(rig.platform.tick(), 100) << c.count;
        EXPECT_EQ(textPixelsInBand(surface), 0) << c.count;
        EXPECT_FALSE(surface.windowOn()) << c.count;
        EXPECT_EQ(surface.palette()[6], (Rgb6{1, 1, 1})) << c.count;
        EXPECT_EQ(surface.palette()[7], (Rgb6{0, 0, 0})) << c.count;
        EXPECT_EQ(surface.palette()[8], (Rgb6{0, 0, 0})) << c.count;
    }
}

TEST(RunStarfield, ShowsTheCreditsWhileItRuns) {
    SceneRig rig(1, {200});
    std::vector<int> lengths;
    rig.platform.setTickObserver([&](std::int64_t, const DisplaySurface& surface) {
        // Rounded: the single star may have hidden a text pixel or two.
        const int length = (textPixelsInBand(surface) + glyphPixels / 2) / glyphPixels;
        if (lengths.empty() || lengths.back() != length) lengths.push_back(length);
    });
    runStarfield(rig.scene, rig.objectCount, rig.credits, rig.font);
    // The succession of lines, without the empty bands between them.
    std::vector<int> lines;
    for (const int length : lengths)
        if (length > 0 && (lines.empty() || lines.back() != length)) lines.push_back(length);
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3}));
}
