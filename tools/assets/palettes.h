#pragma once
// The palettes in which the intro shows its assets, as 8-bit colours for PNG files.

#include <cstdint>
#include <string>
#include <vector>

#include "indexed_image.h"

// The 16 standard colours the surface opens with.
std::vector<Rgb8> defaultPalette();

// The picture's colours once the fade-in is done: entries 0..14 the gradient, 15 black.
std::vector<Rgb8> gradientPalette();

// The colours while the credits run: the standard ones with the star greys and the two
// letter tones (9 and 12) of the star scene.
std::vector<Rgb8> starScenePalette();

// "default", "gradient" or "stars"; anything else is refused.
std::vector<Rgb8> namedPalette(const std::string& name);

// A photograph is mapped onto the gradient without its black, attribute 15, which would make
// its dark pixels holes for the orbiting dots.
inline constexpr const char* gradientWithoutBlack = "gradient-no-black";

// A palette the palette command writes: a named one, or the gradient without black (15 entries).
std::vector<Rgb8> paletteToWrite(const std::string& name);

// A GIMP palette file (.gpl) of the entries, named after the palette.
std::string gimpPaletteText(const std::string& name, const std::vector<Rgb8>& palette);

// A swatch to draw with or remap onto: a row of squares, entry i in the i-th, as an indexed
// image in that palette.
IndexedImage paletteSwatch(const std::vector<Rgb8>& palette);
