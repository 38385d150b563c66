#pragma once
// The 640 x 480 surface of 16 attributes with its palette, world window and drawing operations.
// It is plain memory: a platform shows it by converting attributes through the palette.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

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

class DisplaySurface {
public:
    static constexpr int width = 640;
    static constexpr int height = 480;
    using Attributes = std::array<std::uint8_t, width * height>;
    using Palette = std::array<Rgb6, 16>;

    static const Palette& defaultPalette();

    void open();
    void clear();
    void setForeground(std::int16_t attribute);
    void setPalette(std::int16_t attribute, PaletteColor color);

    void setPixel(PointI point, std::int16_t colour);
    void setPixel(PointF point, std::int16_t colour);
    std::int16_t getPixel(std::int16_t x, std::int16_t y) const;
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

    // Change tracking: what a platform must convert and upload at its next refresh.
    DirtyRegion takeDirtyRegion();
    bool takePaletteChanged();
    const DirtyRegion& dirtyRegion() const { return dirty_; }
    bool paletteChanged() const { return paletteChanged_; }

private:
    struct Pixel {
        std::int32_t x;
        std::int32_t y;
    };
    static std::size_t index(int x, int y) { return static_cast<std::size_t>(y * width + x); }
    static bool onSurface(Pixel p) { return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height; }

    Pixel resolve(PointI point) const;
    Pixel resolve(PointF point) const;
    Pixel resolveWorld(long double x, long double y) const;
    std::uint8_t settleColour(std::int16_t colour) const;

    void drawPixel(Pixel p, std::uint8_t attribute);
    void drawBox(Pixel a, Pixel b, std::uint8_t attribute);
    void drawBlock(Pixel at, std::span<const std::uint8_t> block, PutAction action);
    void markDirty(int x0, int y0, int x1, int y1);

    Attributes pixels_{};
    Palette palette_{};
    std::uint8_t foreground_ = 15;
    bool windowOn_ = false;
    double xmin_ = 0.0;
    double ymin_ = 0.0;
    double sx_ = 1.0;
    double sy_ = 1.0;
    DirtyRegion dirty_{};
    bool paletteChanged_ = false;
    std::function<void()> retraceWait_;
};
