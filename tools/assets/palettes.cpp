/*
 * Gets the intro's palettes by running its own display steps on a temporary surface and reading
 * the colours back, widened from six to eight bits a component. namedPalette and paletteToWrite
 * choose one by name. The last two functions turn a finished palette into GIMP text or into a
 * picture.
 */
#include "palettes.h"

#include <cstdio>
#include <memory>

#include "asset_error.h"

#include "display/display_surface.h"
#include "effects/palette_ramps.h"
#include "effects/starfield.h"

namespace {

Rgb8 fromSixBit(Rgb6 colour) {
    return {shownComponent(colour.red), shownComponent(colour.green), shownComponent(colour.blue)};
}

// A palette as the intro's own steps leave it on a surface: the tool holds no copy of it.
template <typename Steps>
std::vector<Rgb8> paletteAfter(Steps&& steps) {
    const auto surface = std::make_unique<DisplaySurface>();
    steps(*surface);
    std::vector<Rgb8> palette;
    for (const Rgb6& colour : surface->palette()) palette.push_back(fromSixBit(colour));
    return palette;
}

}  // namespace

std::vector<Rgb8> defaultPalette() {
    return paletteAfter([](DisplaySurface& surface) { surface.open(); });
}

std::vector<Rgb8> gradientPalette() {
    return paletteAfter([](DisplaySurface& surface) {
        blackOut(surface);
        showGradient(surface);
    });
}

std::vector<Rgb8> starScenePalette() {
    return paletteAfter([](DisplaySurface& surface) {
        // open() goes first: the star scene replaces only some entries, and the others must
        // already hold the standard colours.
        surface.open();
        setStarPalette(surface);
    });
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
    // Black is the last entry, 15, so removing it leaves indices 0 to 14 with the colours they
    // had.
    palette.pop_back();
    return palette;
}

std::string gimpPaletteText(const std::string& name, const std::vector<Rgb8>& palette) {
    std::string text = "GIMP Palette\nName: Ruk " + name + "\nColumns: 16\n#\n";
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Room for the longest line: with components up to 255 and even a 20-digit index it takes
        // 43 characters and the closing null.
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
        // Integer division gives each entry 16 columns: x = 35 gets index 2. Sixteen entries make
        // a swatch 256 pixels wide, and an index fits its byte for up to 256 entries.
        for (int x = 0; x < swatch.width; ++x) swatch.set(x, y, static_cast<std::uint8_t>(x / square));
    }
    swatch.palette = palette;
    return swatch;
}
