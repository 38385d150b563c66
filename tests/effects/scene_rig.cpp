/*
 * Builds the rig that the scene tests share and counts pixels for them. Time and key presses come
 * from the virtual platform, so a test sets by tick when a key arrives.
 */
#include "scene_rig.h"

#include <algorithm>

#include "support/layout_reference.h"

namespace {

VirtualPlatformOptions optionsWith(std::vector<std::int64_t> keyTicks) {
    VirtualPlatformOptions options;
    options.startHundredths = fixedStartHundredths;
    options.keyTicks = std::move(keyTicks);
    return options;
}

}  // namespace

void installSolidFont(BitmapFont& font) {
    const reference::FontData data = reference::FontData::solidGlyphs(7, 15, 26, glyphAttribute);
    // The size is passed in units of four bytes. This must come before the copy, which writes into
    // the storage but cannot grow it.
    font.reallocate(static_cast<int>(data.bytes().size() / 4));
    std::ranges::copy(data.bytes(), font.storage().begin());
}

SceneRig::SceneRig(std::int16_t count, std::vector<std::int64_t> keyTicks)
    : platform(optionsWith(std::move(keyTicks))), objectCount(count) {
    surface.open();
    installSolidFont(font);
    // Items of different lengths tell which one is on the screen.
    credits = CreditsTable({"A,AB", "ABC,.end."});
}

void SceneRig::waitTicks(int ticks) {
    for (int i = 0; i < ticks; ++i) scene.waitVerticalRetrace();
}

// The 16 rows match the glyph height, so one solid glyph wholly inside the band counts 8 * 16 =
// 128.
int textPixelsInBand(const DisplaySurface& surface) {
    int count = 0;
    for (int y = 233; y <= 248; ++y)
        for (int x = 0; x < DisplaySurface::width; ++x)
            if (surface.attributeAt(x, y) == glyphAttribute) ++count;
    return count;
}

int pixelsOf(const DisplaySurface& surface, std::uint8_t attribute) {
    int count = 0;
    for (const std::uint8_t pixel : surface.attributes())
        if (pixel == attribute) ++count;
    return count;
}
