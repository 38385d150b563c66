#include "palettes.h"

#include <array>

#include "numeric/numeric_conventions.h"

namespace {

struct Rgb6 {
    int red;
    int green;
    int blue;
};

Rgb8 fromSixBit(Rgb6 colour) {
    return {eightBitComponent(colour.red), eightBitComponent(colour.green), eightBitComponent(colour.blue)};
}

constexpr std::array<Rgb6, 16> standardColours{{
    {0, 0, 0}, {0, 0, 42}, {0, 42, 0}, {0, 42, 42}, {42, 0, 0}, {42, 0, 42}, {42, 21, 0}, {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

// The gradient is defined by its formula rather than a table, so the preview cannot drift from
// what the fade-in computes: green and blue rise by 4.5 a step, red is a parabola about entry 7.
Rgb6 gradientEntry(int i) {
    const std::int16_t greenBlue = roundToInt(static_cast<float>(i) * 4.5f);
    const float b = static_cast<float>(7 - i) / 4.0f;
    const std::int16_t red = roundToInt(b * b * 15.0f + 1.0f);
    return {red, greenBlue, greenBlue};
}

}  // namespace

std::uint8_t eightBitComponent(int sixBit) { return static_cast<std::uint8_t>((sixBit * 255 + 31) / 63); }

std::vector<Rgb8> defaultPalette() {
    std::vector<Rgb8> palette;
    for (const Rgb6& colour : standardColours) palette.push_back(fromSixBit(colour));
    return palette;
}

std::vector<Rgb8> gradientPalette() {
    std::vector<Rgb8> palette;
    for (int i = 0; i <= 14; ++i) palette.push_back(fromSixBit(gradientEntry(i)));
    palette.push_back(fromSixBit({0, 0, 0}));
    return palette;
}

std::vector<Rgb8> starScenePalette() {
    std::vector<Rgb8> palette = defaultPalette();
    palette[6] = fromSixBit({63, 63, 63});
    palette[7] = fromSixBit({48, 48, 48});
    palette[8] = fromSixBit({32, 32, 32});
    palette[9] = fromSixBit({0, 50, 63});
    palette[12] = fromSixBit({0, 63, 50});
    return palette;
}
