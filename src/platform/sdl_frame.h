#pragma once
// Turning the surface into pixels for the window: each attribute in its current palette colour,
// converted only where the surface changed, and the scale at which the picture fits the desktop.

#include <array>
#include <cstdint>
#include <span>

#include "display/display_surface.h"

// One 8-bit channel of a 6-bit palette component, the nearest of 0..255 to c / 63.
constexpr std::uint8_t expandComponent(std::uint8_t component) {
    return static_cast<std::uint8_t>((component * 255 + 31) / 63);
}

// The 16 palette entries as 32-bit ARGB pixels (alpha FFh).
using ArgbPalette = std::array<std::uint32_t, 16>;
ArgbPalette argbPalette(const DisplaySurface::Palette& palette);

// Writes the pixels of `region` into `frame` (640 x 480 ARGB, row after row).
void convertRegion(const DisplaySurface::Attributes& attributes, const ArgbPalette& colours,
                   const DirtyRegion& region, std::span<std::uint32_t> frame);

// The part of a region that lies on the surface (empty when none does).
DirtyRegion clampToSurface(const DirtyRegion& region);

// The whole surface as a region.
constexpr DirtyRegion wholeSurface() {
    return DirtyRegion{0, 0, DisplaySurface::width - 1, DisplaySurface::height - 1};
}

// The largest whole multiple of 640 x 480 that fits an area, at least 1.
int largestIntegerScale(int availableWidth, int availableHeight);
