/*
 * Builds the fixture that the scene tests run on and counts pixels on its surface. The constructor
 * passes the key ticks to the virtual platform, opens the surface and then fills the font and the
 * credits. The start time is fixed, so runs that seed from the clock repeat exactly.
 */
#include "scene_rig.h"

#include <cstring>

namespace {

VirtualPlatformOptions optionsWith(std::vector<std::int64_t> keyTicks) {
    VirtualPlatformOptions options;
    options.startHundredths = fixedStartHundredths;
    options.keyTicks = std::move(keyTicks);
    return options;
}

// Copies the bytes, as the offset need not suit a float's alignment. The caller must leave four
// bytes of room after it.
void putFloat(std::span<std::uint8_t> bytes, std::size_t offset, float value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

}  // namespace

void installSolidFont(BitmapFont& font) {
    constexpr float width = 7.0f;
    constexpr float height = 15.0f;
    constexpr float count = 26.0f;
    const float stride = glyphStride(width, height);
    // Storage is sized before the span is taken, because the span refers to the buffer as it is at
    // that moment.
    font.reallocate(fontUpperBound(count, stride));
    std::span<std::uint8_t> bytes = font.storage();
    putFloat(bytes, 0, width);
    putFloat(bytes, 4, height);
    putFloat(bytes, 8, count);
    for (int glyph = 1; glyph <= 26; ++glyph) {
        // Elements are numbered from 1, four bytes each.
        auto at = static_cast<std::size_t>((glyphStartElement(static_cast<float>(glyph), stride) - 1) * 4);
        // Sizes here are in pixels, 8 by 16, while the font's head holds 7 and 15, one less. With
        // 16 rows of four planes a glyph takes 4 + 64 = 68 bytes.
        const std::uint8_t header[4] = {8, 0, 16, 0};
        std::memcpy(bytes.data() + at, header, sizeof header);
        at += sizeof header;
        for (int row = 0; row < 16; ++row) {
            // Planes 0 and 3 set: attribute 9.
            const std::uint8_t planes[4] = {0xFF, 0x00, 0x00, 0xFF};
            std::memcpy(bytes.data() + at, planes, sizeof planes);
            at += sizeof planes;
        }
    }
}

SceneRig::SceneRig(std::int16_t count, std::vector<std::int64_t> keyTicks)
    : platform(optionsWith(std::move(keyTicks))), objectCount(count) {
    surface.open();
    installSolidFont(font);
    // Items of different lengths tell which one is on the screen.
    credits = CreditsTable({"A,AB", "ABC,.end."});
}

// Goes through the scene's own wait, so time passes as it does within a scene.
void SceneRig::waitTicks(int ticks) {
    for (int i = 0; i < ticks; ++i) scene.waitVerticalRetrace();
}

// The band is 16 rows high, exactly one glyph, so each glyph fully inside it adds 128.
int textPixelsInBand(const DisplaySurface& surface) {
    int count = 0;
    for (int y = 233; y <= 248; ++y)
        for (int x = 0; x < DisplaySurface::width; ++x)
            if (surface.attributeAt(x, y) == glyphAttribute) ++count;
    return count;
}

// Works on stored attributes, so palette changes do not affect the count.
int pixelsOf(const DisplaySurface& surface, std::uint8_t attribute) {
    int count = 0;
    for (const std::uint8_t pixel : surface.attributes())
        if (pixel == attribute) ++count;
    return count;
}
