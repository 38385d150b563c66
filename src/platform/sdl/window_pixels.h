#pragma once
// Turning the surface into a window's pixels: each attribute in its current palette colour, each
// surface pixel a square block at the whole scale that fits, the surface centred with black
// around it, and only the tiles that changed converted and uploaded.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "display/display_surface.h"
#include "display/shown_colour.h"

// A rectangle of surface or window pixels: columns x0..x1, rows y0..y1.
struct DirtyRegion {
    int x0 = 0;
    int y0 = 0;
    int x1 = -1;
    int y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
};

// The 16 attributes as pixel values of the window's format.
using PixelPalette = std::array<std::uint32_t, 16>;
// The 16 palette entries as 32-bit ARGB pixels (alpha FFh).
PixelPalette argbPalette(const DisplaySurface::Palette& palette);

// A window's pixels as SDL lends them: rows of `pitch` bytes, 1 to 4 bytes a pixel, each pixel
// the value SDL maps a colour to, stored in the machine's byte order.
struct PixelTarget {
    std::uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 4;
};

// Where the surface lies in a window: at the largest whole scale that fits (at least 1), centred.
// In a window smaller than 640 x 480 the offsets are negative and the edges are cut off.
struct SurfaceLayout {
    int scale = 1;
    int left = 0;
    int top = 0;
};
SurfaceLayout layoutSurface(int windowWidth, int windowHeight);

// The largest whole multiple of 640 x 480 that fits an area, at least 1.
int largestIntegerScale(int availableWidth, int availableHeight);

// The whole surface as a region.
constexpr DirtyRegion wholeSurface() {
    return DirtyRegion{0, 0, DisplaySurface::width - 1, DisplaySurface::height - 1};
}

// The part of a region whose pixels the window shows whole (empty when none).
DirtyRegion visiblePart(const DirtyRegion& region, const SurfaceLayout& layout, const PixelTarget& target);

// The window pixels that show a visible region: x0..x1, y0..y1 as in a region.
DirtyRegion windowArea(const DirtyRegion& visible, const SurfaceLayout& layout);

// Converts the visible part of a region into the target; returns the window area it wrote.
DirtyRegion drawRegion(const DisplaySurface::Attributes& attributes, const PixelPalette& colours,
                       const DirtyRegion& region, const SurfaceLayout& layout, const PixelTarget& target);

// The same for many regions at once, without the area: what a refresh does with its spans.
void drawRegions(const DisplaySurface::Attributes& attributes, const PixelPalette& colours,
                 std::span<const DirtyRegion> regions, const SurfaceLayout& layout,
                 const PixelTarget& target);

// The attributes of the surface as the window shows them, where they were converted last.
using ShownAttributes = DisplaySurface::Attributes;

// Converts, of the changed spans, only the pixels whose attribute differs from the one shown, and
// brings `shown` up to date for every changed span. Returns the spans in which a visible pixel
// was converted: the parts of the window to upload. A frame of stars changes one or two pixels
// of each 16-pixel span it marks, and leaves the spans of the stars that did not move as they were.
ChangedSpans drawChangedPixels(const DisplaySurface::Attributes& attributes, ShownAttributes& shown,
                               const PixelPalette& colours, const ChangedSpans& changed,
                               const SurfaceLayout& layout, const PixelTarget& target);

// Sets every pixel of the target to one value (the black around the surface).
void fillTarget(const PixelTarget& target, std::uint32_t value);

// The dirty tiles as regions of surface pixels, one for each run of neighbouring tiles in a tile
// row, from top to bottom and left to right, each cut down to the pixel rows in which one of its
// spans changed; replaces what `runs` held. What is uploaded.
void collectTileRuns(const ChangedSpans& tiles, std::vector<DirtyRegion>& runs);
