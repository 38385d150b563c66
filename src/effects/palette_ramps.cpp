#include "effects/palette_ramps.h"

#include <cstdint>

#include "effects/palette_color.h"
#include "effects/scene_constants.h"
#include "numeric/numeric_conventions.h"

namespace {

constexpr std::int16_t lastAttribute = 15;
constexpr std::int16_t lastGradientEntry = 14;
constexpr PaletteColor black = 0;
constexpr std::int16_t white = 63;

void writeEntry(DisplaySurface& surface, std::int16_t attribute, PaletteColor colour) {
    surface.setPalette(attribute, colour);
}

// floorToInt(numerator * level / 4.0): the product is an integer, the division real.
std::int16_t quarterOf(int numerator, std::int16_t level) {
    return floorToInt(static_cast<float>(numerator * level) / 4.0f);
}

}  // namespace

StarGreys starGreysAt(std::int16_t level) { return {level, quarterOf(3, level), quarterOf(2, level)}; }

void blackOut(DisplaySurface& surface) {
    for (std::int16_t attribute = 0; attribute <= lastAttribute; ++attribute)
        writeEntry(surface, attribute, black);
    // The background entry is written a second time, last: seventeen writes in this order.
    writeEntry(surface, attributes::background, black);
}

void showGradient(DisplaySurface& surface) {
    for (std::int16_t i = 0; i <= lastGradientEntry; ++i) {
        const std::int16_t blue = roundToInt(i * 4.5);
        const std::int16_t green = roundToInt(i * 4.5);
        // Negative above entry 7; the square makes red symmetric about it.
        const double b = (7 - i) / 4.0;
        const std::int16_t red = roundToInt(b * b * 15.0 + 1.0);
        writeEntry(surface, i, paletteColor(red, green, blue));
    }
}

void fadeOutStarColors(DisplaySurface& surface) {
    // 63, 61, ..., 1: 32 steps, so the near stars end at grey 1 rather than black.
    for (std::int16_t v = 63; v >= 0; v = static_cast<std::int16_t>(v - 2)) {
        const StarGreys greys = starGreysAt(v);
        writeEntry(surface, attributes::nearStar, grey(greys.near));
        writeEntry(surface, attributes::middleStar, grey(greys.middle));
        writeEntry(surface, attributes::farStar, grey(greys.far));
    }
}

void flashBackground(DisplaySurface& surface) {
    writeEntry(surface, attributes::background, grey(white));
    writeEntry(surface, attributes::background, black);
}
