#include "palettes.h"

#include <cstdio>

#include "asset_error.h"

#include "display/display_surface.h"
#include "numeric/numeric_conventions.h"

namespace {

struct Rgb6 {
    int red;
    int green;
    int blue;
};

Rgb8 fromSixBit(Rgb6 colour) {
    return {shownComponent(colour.red), shownComponent(colour.green), shownComponent(colour.blue)};
}

// The gradient is defined by its formula rather than a table, so the preview cannot drift from
// what the fade-in computes: green and blue rise by 4.5 a step, red is a parabola about entry 7.
Rgb6 gradientEntry(int i) {
    const std::int16_t greenBlue = roundToInt(static_cast<float>(i) * 4.5f);
    const float b = static_cast<float>(7 - i) / 4.0f;
    const std::int16_t red = roundToInt(b * b * 15.0f + 1.0f);
    return {red, greenBlue, greenBlue};
}

}  // namespace

std::vector<Rgb8> defaultPalette() {
    std::vector<Rgb8> palette;
    for (const auto& colour : DisplaySurface::defaultPalette())
        palette.push_back(fromSixBit({colour.red, colour.green, colour.blue}));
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

std::vector<Rgb8> namedPalette(const std::string& name) {
    if (name == "default") return defaultPalette();
    if (name == "gradient") return gradientPalette();
    if (name == "stars") return starScenePalette();
    throw AssetError("a palette is 'gradient', 'stars' or 'default', not '" + name + "'");
}

std::vector<Rgb8> paletteToWrite(const std::string& name) {
    if (name != gradientWithoutBlack) return namedPalette(name);
    std::vector<Rgb8> palette = gradientPalette();
    palette.pop_back();
    return palette;
}

std::string gimpPaletteText(const std::string& name, const std::vector<Rgb8>& palette) {
    std::string text = "GIMP Palette\nName: Ruk " + name + "\nColumns: 16\n#\n";
    for (std::size_t i = 0; i < palette.size(); ++i) {
        char line[48];
        std::snprintf(line, sizeof line, "%3d %3d %3d\tattribute %zu\n", palette[i].red, palette[i].green,
                      palette[i].blue, i);
        text += line;
    }
    return text;
}

IndexedImage paletteSwatch(const std::vector<Rgb8>& palette) {
    constexpr int square = 16;
    IndexedImage swatch(square * static_cast<int>(palette.size()), square);
    for (int y = 0; y < swatch.height; ++y) {
        for (int x = 0; x < swatch.width; ++x) swatch.set(x, y, static_cast<std::uint8_t>(x / square));
    }
    swatch.palette = palette;
    return swatch;
}
