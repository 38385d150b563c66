#pragma once
// The colours a viewer sees: the surface's 6-bit palette components widened to 8 bits.

#include <array>
#include <cstdint>

#include "display/display_surface.h"
#include "display/shown_colour.h"

using FramePalette = std::array<Rgb8, 16>;

inline FramePalette framePalette(const DisplaySurface::Palette& palette) {
    FramePalette result{};
    for (std::size_t i = 0; i < palette.size(); ++i)
        result[i] = {shownComponent(palette[i].red), shownComponent(palette[i].green),
                     shownComponent(palette[i].blue)};
    return result;
}
