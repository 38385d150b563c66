/*
 * Palette entries become opaque ARGB words once; converting a region is then one table look-up per
 * pixel, over bounds first cut to the surface.
 */
#include "platform/sdl_frame.h"

#include <algorithm>
#include <cstddef>

ArgbPalette argbPalette(const DisplaySurface::Palette& palette) {
    ArgbPalette colours{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Rgb6& entry = palette[i];
        colours[i] = 0xFF000000u | (std::uint32_t{expandComponent(entry.red)} << 16) |
                     (std::uint32_t{expandComponent(entry.green)} << 8) |
                     std::uint32_t{expandComponent(entry.blue)};
    }
    return colours;
}

// Bounds are inclusive, so a region wholly off the surface comes out reversed: x0 = 700 stays
// while x1 is cut to 639.
DirtyRegion clampToSurface(const DirtyRegion& region) {
    return DirtyRegion{std::max(region.x0, 0), std::max(region.y0, 0),
                       std::min(region.x1, DisplaySurface::width - 1),
                       std::min(region.y1, DisplaySurface::height - 1)};
}

void convertRegion(const DisplaySurface::Attributes& attributes, const ArgbPalette& colours,
                   const DirtyRegion& region, std::span<std::uint32_t> frame) {
    // Must precede the casts below, where a negative bound would turn into a huge index.
    const DirtyRegion onSurface = clampToSurface(region);
    if (onSurface.empty()) return;
    constexpr auto width = static_cast<std::size_t>(DisplaySurface::width);
    const auto x0 = static_cast<std::size_t>(onSurface.x0);
    const auto x1 = static_cast<std::size_t>(onSurface.x1);
    const auto y0 = static_cast<std::size_t>(onSurface.y0);
    const auto y1 = static_cast<std::size_t>(onSurface.y1);
    for (std::size_t y = y0; y <= y1; ++y) {
        const std::size_t row = y * width;
        // The mask keeps the index within the 16 colours.
        for (std::size_t x = x0; x <= x1; ++x) frame[row + x] = colours[attributes[row + x] & 0x0Fu];
    }
}

// The tighter direction decides: 1920 x 1080 gives min(3, 2) = 2. A smaller area than the surface
// divides to 0, raised to 1.
int largestIntegerScale(int availableWidth, int availableHeight) {
    return std::max(1, std::min(availableWidth / DisplaySurface::width,
                                availableHeight / DisplaySurface::height));
}
