#pragma once
// What every scene test stands on: a virtual platform with a fixed start time, a scene context on
// it with the surface opened, a font of solid glyphs and a small credits table.

#include <cstdint>
#include <vector>

#include "display/display_surface.h"
#include "effects/scene_context.h"
#include "numeric/numeric_conventions.h"
#include "platform/virtual/virtual_platform.h"
#include "text/bitmap_font.h"
#include "text/credits_table.h"

// The glyph pixels of the test font carry this attribute, one the star scene gives a colour.
inline constexpr std::uint8_t glyphAttribute = 9;
// Each glyph is 8 x 16 pixels, all of glyphAttribute.
inline constexpr int glyphPixels = 8 * 16;

// Fills `font` with 26 solid glyphs of width value 7 and height value 15.
void installSolidFont(BitmapFont& font);

// Noon and a quarter of a second: a fixed seed for every run.
inline constexpr std::int64_t fixedStartHundredths = 12 * 60 * 60 * 100 + 25;

// The retrace wait and the key test straight on the virtual platform: the scenes alone have no
// music event to poll.
struct RigEvents : SceneEvents {
    RigEvents(VirtualPlatform& platform, DisplaySurface& surface) : platform_(platform), surface_(surface) {}
    void waitVerticalRetrace() override {
        while (!platform_.waitForRetrace(surface_)) {}
    }
    bool keyPressed() override { return !platform_.pollKey().empty(); }

private:
    VirtualPlatform& platform_;
    DisplaySurface& surface_;
};

struct SceneRig {
    explicit SceneRig(std::int16_t objectCount = 0, std::vector<std::int64_t> keyTicks = {});
    SceneRig(const SceneRig&) = delete;
    SceneRig& operator=(const SceneRig&) = delete;

    VirtualPlatform platform;
    DisplaySurface surface;
    RandomGenerator random;
    RigEvents events{platform, surface};
    SceneContext scene{surface, random, platform, events};
    std::int16_t objectCount = 0;
    BitmapFont font;
    CreditsTable credits;

    // Advances the virtual clock by this many retrace ticks without running a frame.
    void waitTicks(int ticks);
};

// The glyph pixels in the credit band, rows 233 to 248.
int textPixelsInBand(const DisplaySurface& surface);

// Number of pixels that hold the attribute.
int pixelsOf(const DisplaySurface& surface, std::uint8_t attribute);
