/*
 * Tests the curtain wipe, in which columns of one colour grow down from the top until they cover
 * the surface. The wipe's random steps are either predicted by drawing from a copy of the
 * generator taken beforehand or derived from the first pass shown. A tick observer then inspects
 * the surface at chosen passes while runCurtainWipe is still running. Copies must be made before
 * the call that draws, since that call advances the original.
 */
#include "effects/curtain_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/scenes.h"
#include "numeric/numeric_conventions.h"
#include "scene_rig.h"

namespace {

// Compares a count with the full area, so one stray pixel is enough to make it false.
bool everyPixelIs(const DisplaySurface& surface, std::uint8_t attribute) {
    return pixelsOf(surface, attribute) == DisplaySurface::width * DisplaySurface::height;
}

}  // namespace

// The copy taken before the draw replays the same sequence. The first number gives the wave phase,
// and 641 more must be consumed afterwards for the seeds to agree, 642 in all. A change in that
// number would shift the random numbers of whatever is drawn next.
TEST(CurtainColumns, StepsLieBetween4And23AndTakeOneNumberEach) {
    for (const std::uint32_t seed : {0x050000u, 0x58F500u, 0x000001u, 0xABCDEFu, 0xFFFFFFu}) {
        RandomGenerator random;
        random.setSeed(seed);
        RandomGenerator expected = random;
        const CurtainColumns columns = randomCurtainColumns(random);
        EXPECT_EQ(columns.wavePhase, std::lround(expected.nextUniform() * 320.0)) << seed;
        EXPECT_GE(columns.wavePhase, 0);
        EXPECT_LE(columns.wavePhase, 320);
        for (const std::int16_t step : columns.step) {
            EXPECT_GE(step, 4) << seed;
            EXPECT_LE(step, 23) << seed;
        }
        for (int i = 0; i < 641; ++i) expected.nextUniform();
        EXPECT_EQ(random.seed(), expected.seed()) << seed;
    }
}

TEST(RunCurtainWipe, CoversTheWholeSurfaceInTheColour) {
    SceneRig rig;
    DisplaySurface& surface = rig.surface;
    // The box makes the surface uneven beforehand, so the wipe in 0 has something to cover.
    surface.fillBox(PointI{100, 100}, PointI{500, 300}, 7);
    const std::int16_t first = 0;
    const std::int16_t second = 15;
    runCurtainWipe(rig.scene, first);
    EXPECT_TRUE(everyPixelIs(surface, 0));
    runCurtainWipe(rig.scene, second);
    EXPECT_TRUE(everyPixelIs(surface, 15));
}

TEST(RunCurtainWipe, ShowsEachOf120PassesOnATickOfItsOwn) {
    SceneRig rig;
    constexpr std::uint8_t colour = 5;
    // Rows of column 0 in the colour as each pass is shown.
    std::vector<int> columnZeroRows;
    // The two flags start out opposite: the first is cleared by a bad pixel, while the last must
    // be earned at tick 120, so a wipe that stops early fails.
    bool firstPassCovered = true;
    bool lastPassCovered = false;
    rig.platform.setTickObserver([&](std::int64_t tick, const DisplaySurface& surface) {
        int rows = 0;
        for (int y = 0; y < DisplaySurface::height; ++y)
            if (surface.attributeAt(0, y) == colour) ++rows;
        columnZeroRows.push_back(rows);
        if (tick == 1) {
            for (int y = 0; y <= 4; ++y)
                for (int x = 0; x < DisplaySurface::width; ++x)
                    if (surface.attributeAt(x, y) != colour) firstPassCovered = false;
        }
        if (tick == 120) lastPassCovered = everyPixelIs(surface, colour);
    });
    const std::int16_t wipeColour = colour;
    runCurtainWipe(rig.scene, wipeColour);
    EXPECT_EQ(rig.platform.tick(), 120);
    EXPECT_TRUE(firstPassCovered) << "every step is at least 4, so rows 0 to 4 after one pass";
    ASSERT_EQ(columnZeroRows.size(), 120u);
    // Pass p fills rows 0 to p * step, so the column grows by its step until it reaches the
    // bottom.
    const int step = columnZeroRows[0] - 1;
    EXPECT_GE(step, 4);
    EXPECT_LE(step, 23);
    // At the smallest step, 4, pass 119 has filled 4 * 119 + 1 = 477 rows and pass 120 would give
    // 481, which is cut to the 480 rows of the surface.
    for (std::size_t pass = 1; pass <= 120; ++pass)
        EXPECT_EQ(columnZeroRows[pass - 1], std::min(static_cast<int>(pass) * step + 1, 480))
            << "pass " << pass;
    EXPECT_TRUE(lastPassCovered) << "the slowest column reaches the bottom in the 120th pass";
}

TEST(RunCurtainWipe, APassFillsEachColumnToItsStepIncludingTheColumnItShares) {
    SceneRig rig;
    constexpr std::uint8_t colour = 5;
    constexpr int shownPass = 10;  // 40 to 230 rows: no column has reached the bottom yet
    // Predicts the wipe's steps from a copy, which holds only as long as the wipe draws its
    // columns first from the rig's generator.
    RandomGenerator drawn = rig.random;
    const CurtainColumns columns = randomCurtainColumns(drawn);
    const auto rowsAfter = [&](int x) { return shownPass * columns.step[static_cast<std::size_t>(x)]; };
    // Pixel column x of a column start belongs to that column's box and to its left neighbour's.
    const auto expectedBottom = [&](int x) {
        // If the steps at 10 and 20 were 9 and 5, then at pass 10 pixel column 20 would be filled
        // to row 90 by its left neighbour's box, and columns 21 to 29 only to row 50.
        const int start = x - x % 10;
        return x % 10 == 0 && x > 0 ? std::max(rowsAfter(start), rowsAfter(start - 10)) : rowsAfter(start);
    };
    bool leftNeighbourReachesFurther = false;
    // A shared column shows the overlap only where the left box is the longer one; otherwise both
    // readings give the same bottom row.
    for (int x = 10; x <= 630; x += 10)
        if (rowsAfter(x - 10) > rowsAfter(x)) leftNeighbourReachesFurther = true;
    ASSERT_TRUE(leftNeighbourReachesFurther) << "this seed tests no shared column";

    bool shown = false;
    int wrongPixels = 0;
    rig.platform.setTickObserver([&](std::int64_t tick, const DisplaySurface& surface) {
        if (tick != shownPass) return;
        shown = true;
        for (int x = 0; x < DisplaySurface::width; ++x)
            for (int y = 0; y < DisplaySurface::height; ++y) {
                const bool inColour = surface.attributeAt(x, y) == colour;
                // The increment runs only for a mismatch, so the first wrong pixel is reported by
                // position and the rest are merely counted.
                if (inColour != (y <= expectedBottom(x)) && wrongPixels++ == 0)
                    ADD_FAILURE() << "first wrong pixel: (" << x << ", " << y << ")";
            }
    });
    const std::int16_t wipeColour = colour;
    runCurtainWipe(rig.scene, wipeColour);
    ASSERT_TRUE(shown);
    EXPECT_EQ(wrongPixels, 0);
}

// The colour changes in mid-run, which the wipe can notice only by reading the caller's variable
// again. Later passes fill from row 0 once more, so the 4 already painted is replaced by 11; a
// value copied at the start would leave 4 everywhere.
TEST(RunCurtainWipe, ReadsTheCallersColourForEveryFill) {
    SceneRig rig;
    std::int16_t colour = 4;
    rig.platform.setTickObserver([&](std::int64_t tick, const DisplaySurface&) {
        if (tick == 60) colour = 11;
    });
    runCurtainWipe(rig.scene, colour);
    EXPECT_TRUE(everyPixelIs(rig.surface, 11));
}
