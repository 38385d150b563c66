#pragma once
// The canvas's pixels: the surface's attributes in their palette colours as RGBA bytes, kept in
// memory the page reads straight from, and converted only where the surface changed.

#include <array>
#include <cstdint>
#include <vector>

#include "display/display_surface.h"

// A run of changed rows, firstRow..lastRow.
struct RowRun {
    int firstRow = 0;
    int lastRow = 0;
};

class BrowserFrame {
public:
    static constexpr int bytesPerPixel = 4;

    // Converts what changed since the last call (everything after a palette change or on the
    // first call) and returns the runs of rows that now differ on the canvas.
    const std::vector<RowRun>& update(DisplaySurface& surface);
    const std::uint8_t* rgba() const { return rgba_.data(); }

private:
    void convertRow(const DisplaySurface& surface, int row);

    std::vector<std::uint8_t> rgba_ = std::vector<std::uint8_t>(
        std::size_t{DisplaySurface::width * DisplaySurface::height * bytesPerPixel});
    std::array<std::uint32_t, 16> colours_{};  // RGBA as stored, for each attribute
    bool converted_ = false;
    std::vector<RowRun> runs_;
};
