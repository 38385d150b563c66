/*
 * Checks the palette effects by reading the surface's palette back after each has run. Colours go
 * in packed into one number and come back as three levels from 0 to 63. Entry 15 is the
 * background, which the gradient leaves alone and the flash turns black.
 */
#include "effects/palette_ramps.h"

#include <gtest/gtest.h>

#include "effects/palette_color.h"
#include "scene_rig.h"

namespace {

Rgb6 greyRgb(std::uint8_t level) { return Rgb6{level, level, level}; }

}  // namespace

TEST(PaletteColor, PutsRedGreenAndBlueInTheirFields) {
    EXPECT_EQ(paletteColor(0, 0, 0), 0);
    EXPECT_EQ(paletteColor(63, 0, 0), 63);
    EXPECT_EQ(paletteColor(0, 63, 0), 63 * 256);
    EXPECT_EQ(paletteColor(0, 0, 63), 63 * 65536);
    EXPECT_EQ(paletteColor(0, 50, 63), 50 * 256 + 63 * 65536);
    EXPECT_EQ(grey(63), 0x3F3F3F);
}

// Red falls from 47 to 1 at entry 7 and climbs back the same way, while green and blue rise
// together from 0 to 63.
TEST(ShowGradient, SetsEntries0To14AndLeaves15) {
    SceneRig rig;
    DisplaySurface& surface = rig.surface;
    // Gives entry 15 a known 0, so a gradient that wrote to it would show.
    blackOut(rig.surface);
    showGradient(rig.surface);
    // red, green, blue; the half values of i * 4.5 round to even (entry 1 gets 4, entry 13 58).
    const Rgb6 expected[15] = {
        {47, 0, 0},  {35, 4, 4},   {24, 9, 9},   {16, 14, 14}, {9, 18, 18},
        {5, 22, 22}, {2, 27, 27},  {1, 32, 32},  {2, 36, 36},  {5, 40, 40},
        {9, 45, 45}, {16, 50, 50}, {24, 54, 54}, {35, 58, 58}, {47, 63, 63},
    };
    for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(surface.palette()[i], expected[i]) << "entry " << i;
    EXPECT_EQ(surface.palette()[15], greyRgb(0));
}

TEST(BlackOut, MakesEveryEntryBlack) {
    SceneRig rig;
    blackOut(rig.surface);
    for (const Rgb6& entry : rig.surface.palette()) EXPECT_EQ(entry, greyRgb(0));
}

// The levels run 63, 61 and so on down to 1, which makes 32 steps. The greys are the level, three
// quarters of it and half of it, cut to whole numbers: 61 gives 61, 45 and 30.
TEST(FadeOutStarColors, TakesTheStarGreysDownIn32Steps) {
    const struct {
        std::int16_t level;
        StarGreys greys;
    } steps[] = {{63, {63, 47, 31}}, {61, {61, 45, 30}}, {3, {3, 2, 1}}, {1, {1, 0, 0}}};
    for (const auto& s : steps) EXPECT_EQ(starGreysAt(s.level), s.greys) << "level " << s.level;

    SceneRig rig;
    fadeOutStarColors(rig.surface);
    const DisplaySurface::Palette& last = rig.surface.palette();
    // The last step is level 1, so the near stars end at grey 1 rather than black.
    EXPECT_EQ(last[6], greyRgb(1));
    EXPECT_EQ(last[7], greyRgb(0));
    EXPECT_EQ(last[8], greyRgb(0));
    EXPECT_EQ(last[9], DisplaySurface::defaultPalette()[9]);
}

TEST(FlashBackground, LeavesTheBackgroundBlack) {
    SceneRig rig;
    rig.surface.setPalette(15, grey(20));
    flashBackground(rig.surface);
    EXPECT_EQ(rig.surface.palette()[15], greyRgb(0));
}
