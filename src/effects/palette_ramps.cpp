#include "effects/palette_ramps.h"

#include <cstdint>

#include "effects/palette_color.h"
#include "intro/runtime.h"
#include "numeric/numeric_conventions.h"

namespace {

constexpr std::int16_t lastAttribute = 15;
constexpr std::int16_t lastGradientEntry = 14;
constexpr std::int16_t backgroundAttribute = 15;
constexpr std::int16_t nearStarAttribute = 6;
constexpr std::int16_t middleStarAttribute = 7;
constexpr std::int16_t farStarAttribute = 8;
constexpr PaletteColor black = 0;
constexpr std::int16_t white = 63;

// Every palette write is a step of its own, so the music may be refilled between two of them.
void writeEntry(Runtime& runtime, std::int16_t attribute, PaletteColor colour) {
    pollEvents(runtime);
    runtime.surface.setPalette(attribute, colour);
}

// floorToInt(numerator * level / 4.0): the product is an integer, the division real.
std::int16_t quarterOf(int numerator, std::int16_t level) {
    return floorToInt(static_cast<float>(numerator * level) / 4.0f);
}

}  // namespace

void blackOut(Runtime& runtime) {
    for (std::int16_t attribute = 0; attribute <= lastAttribute; ++attribute)
        writeEntry(runtime, attribute, black);
    // The background entry once more: the sequence has always ended that way.
    writeEntry(runtime, backgroundAttribute, black);
}

void showGradient(Runtime& runtime) {
    for (std::int16_t i = 0; i <= lastGradientEntry; ++i) {
        pollEvents(runtime);
        const std::int16_t blue = roundToInt(i * 4.5);
        pollEvents(runtime);
        const std::int16_t green = roundToInt(i * 4.5);
        pollEvents(runtime);
        // Negative above entry 7; the square makes red symmetric about it.
        const double b = (7 - i) / 4.0;
        const std::int16_t red = roundToInt(b * b * 15.0 + 1.0);
        writeEntry(runtime, i, paletteColor(red, green, blue));
    }
}

void fadeOutStarColors(Runtime& runtime) {
    // 63, 61, ..., 1: 32 steps, so the near stars end at grey 1 rather than black.
    for (std::int16_t v = 63; v >= 0; v = static_cast<std::int16_t>(v - 2)) {
        writeEntry(runtime, nearStarAttribute, grey(v));
        pollEvents(runtime);
        const std::int16_t threeQuarters = quarterOf(3, v);
        writeEntry(runtime, middleStarAttribute, grey(threeQuarters));
        pollEvents(runtime);
        const std::int16_t half = quarterOf(2, v);
        writeEntry(runtime, farStarAttribute, grey(half));
    }
}

void flashBackground(Runtime& runtime) {
    writeEntry(runtime, backgroundAttribute, grey(white));
    writeEntry(runtime, backgroundAttribute, black);
}
