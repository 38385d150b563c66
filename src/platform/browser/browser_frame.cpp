/*
 * Converts palette indices to RGBA in a buffer that keeps its contents between calls, so unchanged
 * rows cost nothing. update() takes the surface's change marks, refreshes the colour table if
 * needed, converts the affected rows and joins neighbours into runs. The returned vector is
 * reused, so read it before the next call.
 */
#include "platform/browser/browser_frame.h"

#include <cstring>

#include "display/shown_colour.h"

namespace {

// The same channel values as the window's.
std::uint32_t expand(std::uint8_t component) { return shownComponent(component); }

// The bytes R, G, B, A in memory order, on the little-endian machine wasm is.
std::uint32_t rgbaOf(const Rgb6& colour) {
    return expand(colour.red) | expand(colour.green) << 8 | expand(colour.blue) << 16 | 0xFF000000u;
}

}  // namespace

const std::vector<RowRun>& BrowserFrame::update(DisplaySurface& surface) {
    runs_.clear();
    const ChangedSpans tiles = surface.changes().takeTiles();
    // The palette mark is taken first, because behind !converted_ it would be skipped on the first
    // call.
    const bool everything = surface.changes().takePaletteChanged() || !converted_;
    if (everything) {
        for (std::size_t i = 0; i < colours_.size(); ++i) colours_[i] = rgbaOf(surface.palette()[i]);
        converted_ = true;
    }
    for (int row = 0; row < DisplaySurface::height; ++row) {
        if (!everything && tiles.spanBits[static_cast<std::size_t>(row)] == 0) continue;
        convertRow(surface, row);
        // Changed rows 3, 4, 5 and 9 give the runs 3..5 and 9..9.
        if (!runs_.empty() && runs_.back().lastRow == row - 1) {
            runs_.back().lastRow = row;
        } else {
            runs_.push_back({row, row});
        }
    }
    return runs_;
}

void BrowserFrame::convertRow(const DisplaySurface& surface, int row) {
    const std::uint8_t* attributes = surface.attributes().data() + row * DisplaySurface::width;
    std::uint8_t* out = rgba_.data() + row * DisplaySurface::width * bytesPerPixel;
    for (int x = 0; x < DisplaySurface::width; ++x) {
        // The mask keeps the index within the 16 colours.
        const std::uint32_t pixel = colours_[attributes[x] & 0x0Fu];
        std::memcpy(out + x * bytesPerPixel, &pixel, sizeof pixel);
    }
}
