#pragma once
// The surface's change record: which 16-pixel spans of which rows changed, and whether the
// palette did, since the platform last took them to present a frame.

#include <array>
#include <cstddef>
#include <cstdint>

// What changed since the platform last took it, 16 pixels of a row at a time: bit c of
// spanBits[y] stands for pixels 16c..16c+15 of row y. The 16 rows of a tile row together give
// its 16 x 16 tiles. Unlike one bounding box, which grows to the whole screen as soon as two
// stars far apart move, the spans keep a frame's changes about as small as they are.
struct ChangedSpans {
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
    static constexpr int width = ChangedSpans::columns * ChangedSpans::size;
    static constexpr int height = ChangedSpans::rows * ChangedSpans::size;

    // Surface coordinates only: x0 <= x1 and y0 <= y1, all on the surface.
    void markBox(int x0, int y0, int x1, int y1) {
        const int first = x0 / ChangedSpans::size;
        const int last = x1 / ChangedSpans::size;
        const std::uint64_t spans = (~std::uint64_t{0} >> (63 - (last - first))) << first;
        for (int row = y0; row <= y1; ++row) tiles_.spanBits[static_cast<std::size_t>(row)] |= spans;
        marked_ = true;
    }
    // A read before each mark's write, where a byte a span would need none: but the spans of a
    // frame are then one word a row, which the platform takes after the sleep to the retrace,
    // instead of 40 bytes a row to gather (bench/notes.md has the figures).
    void markPixel(int x, int y) {
        tiles_.spanBits[static_cast<std::size_t>(y)] |= std::uint64_t{1} << (x / ChangedSpans::size);
        marked_ = true;
    }
    void markPalette() { paletteChanged_ = true; }

    ChangedSpans tiles() const { return tiles_; }
    ChangedSpans takeTiles();
    bool paletteChanged() const { return paletteChanged_; }
    bool takePaletteChanged();

private:
    ChangedSpans tiles_;
    // Whether any span is marked: a frame that changed nothing, and a second look before the same
    // frame is presented, then neither copy nor clear the spans.
    bool marked_ = false;
    bool paletteChanged_ = false;
};
