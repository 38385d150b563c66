#pragma once
// Palette values as the scenes build them: red + 256 green + 65536 blue, each 0..63.

#include <cstdint>

#include "display/display_surface.h"

// The blue term is a 32-bit product (low 32 bits kept), the green term a 16-bit value widened with
// its sign, and red is added last: levels outside 0..63 carry into the next colour as these terms say.
inline PaletteColor paletteColor(std::int16_t red, std::int16_t green, std::int16_t blue) {
    const auto blueTerm = static_cast<std::int32_t>(static_cast<std::uint32_t>(blue) * std::uint32_t{65536});
    const auto greenTerm = static_cast<std::int16_t>(256 * green);
    return blueTerm + std::int32_t{greenTerm} + std::int32_t{red};
}

// Red, green and blue all at the same level.
inline PaletteColor grey(std::int16_t level) { return paletteColor(level, level, level); }
