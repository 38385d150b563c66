#pragma once
// The surface's change record: which 16-pixel spans of which rows changed, and whether the
// palette did, since the platform last took them to present a frame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// What changed since the platform last took it, 16 pixels of a row at a time: bit c of
// spanBits[y] stands for pixels 16c..16c+15 of row y. The 16 rows of a tile row together give
// its 16 x 16 tiles. Unlike one bounding box, which grows to the whole screen as soon as two
// stars far apart move, the spans keep a frame's changes about as small as they are.
struct DirtyTiles {
    static constexpr int size = 16;  // pixels of a span; columns and rows of a tile
    static constexpr int columns = 40;
    static constexpr int rows = 30;
    std::array<std::uint64_t, std::size_t{rows * size}> spanBits{};

    bool empty() const {
        for (std::uint64_t bits : spanBits) {
            if (bits != 0) return false;
        }
        return true;
    }
    // The tiles of one tile row that hold a change, bit c for tile column c.
    std::uint64_t tileRow(int row) const {
        std::uint64_t tiles = 0;
        for (int y = row * size; y < (row + 1) * size; ++y) tiles |= spanBits[static_cast<std::size_t>(y)];
        return tiles;
    }
    bool contains(int column, int row) const { return ((tileRow(row) >> column) & 1u) != 0; }
    void markSpan(int column, int y) { spanBits[static_cast<std::size_t>(y)] |= std::uint64_t{1} << column; }
    void markTile(int column, int row) {
        for (int y = row * size; y < (row + 1) * size; ++y) markSpan(column, y);
    }
};

class ChangeRecord {
public:
    static constexpr int width = DirtyTiles::columns * DirtyTiles::size;
    static constexpr int height = DirtyTiles::rows * DirtyTiles::size;

    // Surface coordinates only: x0 <= x1 and y0 <= y1, all on the surface.
    void markBox(int x0, int y0, int x1, int y1) {
        const std::size_t marks =
            static_cast<std::size_t>(x1) / pixelsPerMark - static_cast<std::size_t>(x0) / pixelsPerMark + 1;
        for (int row = y0; row <= y1; ++row) std::memset(&marks_[markOf(x0, row)], 1, marks);
        marked_ = true;
    }
    void markPixel(int x, int y) {
        marks_[markOf(x, y)] = 1;
        marked_ = true;
    }
    void markPalette() { paletteChanged_ = true; }

    DirtyTiles tiles() const;
    DirtyTiles takeTiles();
    bool paletteChanged() const { return paletteChanged_; }
    bool takePaletteChanged();

private:
    static constexpr std::size_t pixelsPerMark = DirtyTiles::size;
    static std::size_t markOf(int x, int y) {
        return static_cast<std::size_t>(y * width + x) / pixelsPerMark;
    }

    // One mark for every 16 pixels of a row, at the pixel's index / 16, gathered into tiles when
    // they are taken: a pixel write then costs a shift and a byte store, without reading the
    // mark first, which keeps the scenes' thousands of writes a frame as fast as without it.
    std::array<std::uint8_t, width * height / pixelsPerMark> marks_{};
    // Whether any mark is set: a frame that changed nothing, and a second look before the same
    // frame is presented, then neither gather nor clear the marks.
    bool marked_ = false;
    bool paletteChanged_ = false;
};
