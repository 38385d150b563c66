#include "effects/palette_ramps.h"

#include <gtest/gtest.h>

#include "effects/palette_color.h"
#include "intro/runtime.h"
#include "scene_rig.h"

namespace {

Rgb6 greyRgb(std::uint8_t level) { return Rgb6{level, level, level}; }

// A runtime whose every event poll records the palette as it then stands. A test polls once more
// after the sequence so that its last write is recorded too.
struct RecordedRuntime {
    RecordedRuntime() { runtime.surface.open(); }
    PaletteRecorder platform;
    Runtime runtime{platform};
};

}  // namespace

TEST(PaletteColor, PutsRedGreenAndBlueInTheirFields) {
    EXPECT_EQ(paletteColor(0, 0, 0), 0);
    EXPECT_EQ(paletteColor(63, 0, 0), 63);
    EXPECT_EQ(paletteColor(0, 63, 0), 63 * 256);
    EXPECT_EQ(paletteColor(0, 0, 63), 63 * 65536);
    EXPECT_EQ(paletteColor(0, 50, 63), 50 * 256 + 63 * 65536);
    EXPECT_EQ(grey(63), 0x3F3F3F);
}

TEST(ShowGradient, SetsEntries0To14AndLeaves15) {
    SceneRig rig;
    DisplaySurface& surface = rig.runtime.surface;
    blackOut(rig.runtime);
    showGradient(rig.runtime);
    // red, green, blue; the half values of i * 4.5 round to even (entry 1 gets 4, entry 13 58).
    const Rgb6 expected[15] = {
        {47, 0, 0},   {35, 4, 4},   {24, 9, 9},   {16, 14, 14}, {9, 18, 18},
        {5, 22, 22},  {2, 27, 27},  {1, 32, 32},  {2, 36, 36},  {5, 40, 40},
        {9, 45, 45},  {16, 50, 50}, {24, 54, 54}, {35, 58, 58}, {47, 63, 63},
    };
    for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(surface.palette()[i], expected[i]) << "entry " << i;
    EXPECT_EQ(surface.palette()[15], greyRgb(0));
}

TEST(BlackOut, MakesEveryEntryBlackAndWritesTheBackgroundTwice) {
    RecordedRuntime recorded;
    blackOut(recorded.runtime);
    pollEvents(recorded.runtime);
    for (const Rgb6& entry : recorded.runtime.surface.palette()) EXPECT_EQ(entry, greyRgb(0));
    // From the default palette, where entry 0 is already black, 15 entries change colour.
    EXPECT_EQ(recorded.platform.palettes().size(), 1u + 15u);
}

TEST(FadeOutStarColors, TakesTheStarGreysDownIn32Steps) {
    RecordedRuntime recorded;
    fadeOutStarColors(recorded.runtime);
    pollEvents(recorded.runtime);
    const auto& palettes = recorded.platform.palettes();
    // The default palette, then 96 writes that each change an entry.
    ASSERT_EQ(palettes.size(), 1u + 96u);
    const auto afterStep = [&](std::size_t step) { return palettes[3 * step]; };
    EXPECT_EQ(palettes[1][6], greyRgb(63));  // entry 6 first, while 7 and 8 are as they were
    EXPECT_EQ(palettes[1][7], DisplaySurface::defaultPalette()[7]);
    const struct {
        std::size_t step;
        std::uint8_t near, middle, far;
    } steps[] = {{1, 63, 47, 31}, {2, 61, 45, 30}, {31, 3, 2, 1}, {32, 1, 0, 0}};
    for (const auto& s : steps) {
        EXPECT_EQ(afterStep(s.step)[6], greyRgb(s.near)) << "step " << s.step;
        EXPECT_EQ(afterStep(s.step)[7], greyRgb(s.middle)) << "step " << s.step;
        EXPECT_EQ(afterStep(s.step)[8], greyRgb(s.far)) << "step " << s.step;
    }
    const DisplaySurface::Palette& last = recorded.runtime.surface.palette();
    EXPECT_EQ(last[6], greyRgb(1));
    EXPECT_EQ(last[7], greyRgb(0));
    EXPECT_EQ(last[8], greyRgb(0));
}

TEST(FlashBackground, ShowsWhiteThenLeaves15Black) {
    RecordedRuntime recorded;
    blackOut(recorded.runtime);
    const std::size_t before = recorded.platform.palettes().size();
    flashBackground(recorded.runtime);
    pollEvents(recorded.runtime);
    const auto& palettes = recorded.platform.palettes();
    ASSERT_EQ(palettes.size(), before + 2);
    EXPECT_EQ(palettes[before][15], greyRgb(63));
    EXPECT_EQ(recorded.runtime.surface.palette()[15], greyRgb(0));
}
