#pragma once
// The 640 x 480 surface of 16 attributes with its palette, world window and drawing operations.
// It is plain memory: a platform shows it by converting attributes through the palette.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <vector>

using Attribute = std::int16_t;
// red + 256 green + 65536 blue, each 0..63; -1 leaves an entry unchanged.
using PaletteColor = std::int32_t;

struct Rgb6 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

struct PointI {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

enum class PutAction : std::int16_t { Or = 0, And = 1, InvertedCopy = 2, Copy = 3, Xor = 4 };

// The pixels changed since the platform last took the region: columns x0..x1, rows y0..y1.
struct DirtyRegion {
    int x0 = 0;
    int y0 = 0;
    int x1 = -1;
    int y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
};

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
    void markSpan(int column, int y) {
        spanBits[static_cast<std::size_t>(y)] |= std::uint64_t{1} << column;
    }
    void markTile(int column, int row) {
        for (int y = row * size; y < (row + 1) * size; ++y) markSpan(column, y);
    }
};

class DisplaySurface {
public:
    static constexpr int width = 640;
    static constexpr int height = 480;
    using Attributes = std::array<std::uint8_t, width * height>;
    using Palette = std::array<Rgb6, 16>;
    static_assert(DirtyTiles::columns * DirtyTiles::size == width &&
                  DirtyTiles::rows * DirtyTiles::size == height);

    static const Palette& defaultPalette();

    void open();
    void clear();
    void setForeground(std::int16_t attribute);
    void setPalette(std::int16_t attribute, PaletteColor color);

    void setPixel(PointI point, std::int16_t colour);
    void setPixel(PointF point, std::int16_t colour);
    std::int16_t getPixel(std::int16_t x, std::int16_t y) const;
    // Whether getPixel would find a pixel there (not -1), without reading it.
    bool covers(std::int16_t x, std::int16_t y) const { return onSurface(resolve(PointI{x, y})); }
    // A point resolved once through the world window, for a read and a write at the same place:
    // pixelAt is getPixel there, setPixelAt is setPixel.
    struct Place {
        std::int32_t x;
        std::int32_t y;
    };
    Place placeOf(PointI point) const { return resolve(point); }
    std::int16_t pixelAt(Place place) const;
    void setPixelAt(Place place, std::int16_t colour) { drawPixel(place, lowByteCapped(colour)); }
    void fillBox(PointI corner1, PointI corner2, std::int16_t colour);
    void fillBox(PointF corner1, PointF corner2, std::int16_t colour);
    void floodFill(PointI start, std::int16_t paint, std::int16_t border);

    void setWindow(float x1, float y1, float x2, float y2);
    void resetWindow();
    bool windowOn() const { return windowOn_; }

    // block: the bytes from the block's first header byte to the end of the buffer that holds it.
    void putBlock(PointI point, std::span<const std::uint8_t> block, PutAction action);
    void putBlock(PointF point, std::span<const std::uint8_t> block, PutAction action);

    // Blocks until the next retrace tick, running the event poll while it waits. What it waits on
    // is installed by the runtime, so the surface itself knows no platform.
    void waitVerticalRetrace();
    void setRetraceWait(std::function<void()> wait) { retraceWait_ = std::move(wait); }

    // Read side, for platforms and tests.
    std::uint8_t attributeAt(int x, int y) const { return pixels_[index(x, y)]; }
    const Attributes& attributes() const { return pixels_; }
    const Palette& palette() const { return palette_; }
    std::uint8_t foreground() const { return foreground_; }

    // Change tracking: what a platform must convert and upload at its next refresh. The region
    // and the tiles record the same changes; each take clears only its own record.
    DirtyRegion takeDirtyRegion();
    DirtyTiles takeDirtyTiles();
    bool takePaletteChanged();
    const DirtyRegion& dirtyRegion() const { return dirty_; }
    DirtyTiles dirtyTiles() const;
    bool paletteChanged() const { return paletteChanged_; }

private:
    using Pixel = Place;
    static std::size_t index(int x, int y) { return static_cast<std::size_t>(y * width + x); }
    static bool onSurface(Pixel p) { return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height; }

    // The pixel coordinates of the integer world coordinates of one axis, filled in as they are
    // met: the scenes map the same few hundred integers through the same window every frame,
    // and the extended-precision rounding is far slower than a table look-up. The table covers
    // the coordinates near the window, small enough to stay in the cache next to the pixels;
    // the rare coordinates far outside it are mapped every time.
    class AxisCache {
    public:
        void keyOn(double minimum, double scale);
        std::int16_t pixelOf(std::int16_t world) {
            const auto slot = static_cast<std::uint32_t>(world + reach);
            if (slot >= pixels_.size()) return mapped(world);
            const std::int16_t entry = pixels_[slot];
            return entry != notCached ? entry : map(world, slot);
        }

    private:
        std::int16_t mapped(std::int16_t world) const;
        std::int16_t map(std::int16_t world, std::uint32_t slot);
        static constexpr std::int32_t reach = 8192;
        // A pixel of -32768 is never stored and is simply mapped again each time.
        static constexpr std::int16_t notCached = std::numeric_limits<std::int16_t>::min();
        double minimum_ = 0.0;
        double scale_ = 0.0;
        bool keyed_ = false;
        // In place rather than on the heap: a look-up then needs neither the table's address nor
        // its size from memory.
        std::array<std::int16_t, std::size_t{2 * reach}> pixels_{};
    };

    Pixel resolve(PointI point) const;
    Pixel resolve(PointF point) const;
    Pixel resolveWorld(long double x, long double y) const;
    std::uint8_t settleColour(std::int16_t colour) const;
    static std::uint8_t lowByteCapped(std::int16_t colour);

    void drawPixel(Pixel p, std::uint8_t attribute);
    void drawBox(Pixel a, Pixel b, std::uint8_t attribute);
    void drawBlock(Pixel at, std::span<const std::uint8_t> block, PutAction action);
    // Coordinates on the surface only.
    void markDirty(int x0, int y0, int x1, int y1);
    void markPixelDirty(int x, int y);
    void growDirtyRegion(int x0, int y0, int x1, int y1);

    Attributes pixels_{};
    Palette palette_{};
    std::uint8_t foreground_ = 15;
    bool windowOn_ = false;
    double xmin_ = 0.0;
    double ymin_ = 0.0;
    double sx_ = 1.0;
    double sy_ = 1.0;
    mutable AxisCache columns_;
    mutable AxisCache rows_;
    DirtyRegion dirty_{};
    // One mark for every 16 pixels of a row, at the pixel's index / 16, gathered into tiles when
    // they are taken: a pixel write then costs a shift and a byte store, without reading the
    // mark first, which keeps the scenes' thousands of writes a frame as fast as without it.
    static constexpr std::size_t pixelsPerMark = DirtyTiles::size;
    std::array<std::uint8_t, width * height / pixelsPerMark> changeMarks_{};
    bool paletteChanged_ = false;
    std::function<void()> retraceWait_;
};

// The pixel operations the scenes call thousands of times a frame are defined here, so that they
// compile into the scene's loop instead of costing calls.

inline std::uint8_t DisplaySurface::lowByteCapped(std::int16_t colour) {
    const auto lowByte = static_cast<std::uint8_t>(static_cast<std::uint16_t>(colour) & 0xFFu);
    return lowByte > 15 ? std::uint8_t{15} : lowByte;
}

inline DisplaySurface::Pixel DisplaySurface::resolve(PointI point) const {
    if (!windowOn_) return {point.x, point.y};
    return {columns_.pixelOf(point.x), rows_.pixelOf(point.y)};
}

inline void DisplaySurface::markDirty(int x0, int y0, int x1, int y1) {
    const std::size_t marks = static_cast<std::size_t>(x1) / pixelsPerMark - static_cast<std::size_t>(x0) / pixelsPerMark + 1;
    for (int row = y0; row <= y1; ++row) std::memset(&changeMarks_[index(x0, row) / pixelsPerMark], 1, marks);
    growDirtyRegion(x0, y0, x1, y1);
}

inline void DisplaySurface::markPixelDirty(int x, int y) {
    changeMarks_[index(x, y) / pixelsPerMark] = 1;
    growDirtyRegion(x, y, x, y);
}

inline void DisplaySurface::growDirtyRegion(int x0, int y0, int x1, int y1) {
    if (dirty_.empty()) {
        dirty_ = {x0, y0, x1, y1};
        return;
    }
    if (x0 < dirty_.x0) dirty_.x0 = x0;
    if (y0 < dirty_.y0) dirty_.y0 = y0;
    if (x1 > dirty_.x1) dirty_.x1 = x1;
    if (y1 > dirty_.y1) dirty_.y1 = y1;
}

inline void DisplaySurface::drawPixel(Pixel p, std::uint8_t attribute) {
    if (!onSurface(p)) return;
    pixels_[index(p.x, p.y)] = attribute;
    markPixelDirty(p.x, p.y);
}

inline void DisplaySurface::setPixel(PointI point, std::int16_t colour) {
    drawPixel(resolve(point), lowByteCapped(colour));
}

inline std::int16_t DisplaySurface::pixelAt(Place place) const {
    if (!onSurface(place)) return -1;
    return pixels_[index(place.x, place.y)];
}

inline std::int16_t DisplaySurface::getPixel(std::int16_t x, std::int16_t y) const {
    return pixelAt(resolve(PointI{x, y}));
}
