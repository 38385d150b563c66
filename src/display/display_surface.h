#pragma once
// The 640 x 480 surface of 16 attributes with its palette, world window and drawing operations.
// It is plain memory: a platform shows it by converting attributes through the palette.

#include <array>
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>

#include "display/change_record.h"
#include "display/world_window.h"

using Attribute = std::int16_t;
// red + 256 green + 65536 blue, each 0..63; -1 leaves an entry unchanged.
using PaletteColor = std::int32_t;

struct Rgb6 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

enum class PutAction : std::int16_t { Or = 0, And = 1, InvertedCopy = 2, Copy = 3, Xor = 4 };

class DisplaySurface {
public:
    static constexpr int width = 640;
    static constexpr int height = 480;
    using Attributes = std::array<std::uint8_t, width * height>;
    using Palette = std::array<Rgb6, 16>;
    static_assert(ChangeRecord::width == width && ChangeRecord::height == height);

    static const Palette& defaultPalette();

    void open();
    void clear();
    // Every operation that can refuse its arguments takes `where`, the step that called it, which
    // the error stop reports.
    void setForeground(std::int16_t attribute, std::source_location where = std::source_location::current());
    void setPalette(std::int16_t attribute, PaletteColor colour,
                    std::source_location where = std::source_location::current());

    void setPixel(PointI point, std::int16_t colour,
                  std::source_location where = std::source_location::current());
    void setPixel(PointF point, std::int16_t colour,
                  std::source_location where = std::source_location::current());
    std::int16_t getPixel(std::int16_t x, std::int16_t y,
                          std::source_location where = std::source_location::current()) const;
    // Whether getPixel would find a pixel there (not -1), without reading it.
    bool covers(std::int16_t x, std::int16_t y,
                std::source_location where = std::source_location::current()) const {
        return onSurface(resolve(PointI{x, y}, where));
    }
    // Whether a resolved place lies on the surface: pixelAt and setPixelAt take no other.
    static bool onSurface(SurfacePixel place) {
        return place.x >= 0 && place.x < width && place.y >= 0 && place.y < height;
    }
    // A point resolved once through the world window, for a read and a write at the same place:
    // pixelAt is getPixel there, setPixelAt is setPixel.
    SurfacePixel placeOf(PointI point, std::source_location where = std::source_location::current()) const {
        return resolve(point, where);
    }
    std::int16_t pixelAt(SurfacePixel place) const;
    void setPixelAt(SurfacePixel place, std::int16_t colour) { drawPixel(place, lowByteCapped(colour)); }
    void fillBox(PointI corner1, PointI corner2, std::int16_t colour,
                 std::source_location where = std::source_location::current());
    void fillBox(PointF corner1, PointF corner2, std::int16_t colour,
                 std::source_location where = std::source_location::current());
    void floodFill(PointI start, std::int16_t paint, std::int16_t border,
                   std::source_location where = std::source_location::current());

    void setWindow(float x1, float y1, float x2, float y2,
                   std::source_location where = std::source_location::current()) {
        window_.set(x1, y1, x2, y2, where);
    }
    void resetWindow() { window_.reset(); }
    bool windowOn() const { return window_.on(); }

    // block: the bytes from the block's first header byte to the end of the buffer that holds it.
    void putBlock(PointI point, std::span<const std::uint8_t> block, PutAction action,
                  std::source_location where = std::source_location::current());
    void putBlock(PointF point, std::span<const std::uint8_t> block, PutAction action,
                  std::source_location where = std::source_location::current());

    // Read side, for platforms and tests.
    std::uint8_t attributeAt(int x, int y) const { return pixels_[index(x, y)]; }
    const Attributes& attributes() const { return pixels_; }
    const Palette& palette() const { return palette_; }
    std::uint8_t foreground() const { return foreground_; }

    // What a platform must convert and upload at its next refresh; presenting takes it.
    ChangeRecord& changes() { return changes_; }
    const ChangeRecord& changes() const { return changes_; }

private:
    using Pixel = SurfacePixel;
    static std::size_t index(int x, int y) { return static_cast<std::size_t>(y * width + x); }

    Pixel resolve(PointI point, std::source_location where) const { return window_.resolve(point, where); }
    Pixel resolve(PointF point, std::source_location where) const { return window_.resolve(point, where); }
    std::uint8_t settleColour(std::int16_t colour) const;
    static std::uint8_t lowByteCapped(std::int16_t colour);

    void drawPixel(Pixel p, std::uint8_t attribute);
    void drawBox(Pixel a, Pixel b, std::uint8_t attribute);
    void drawBlock(Pixel at, std::span<const std::uint8_t> block, PutAction action,
                   std::source_location where);

    Attributes pixels_{};
    Palette palette_{};
    std::uint8_t foreground_ = 15;
    WorldWindow window_;
    ChangeRecord changes_;
};

// The pixel operations the scenes call thousands of times a frame are defined here, so that they
// compile into the scene's loop instead of costing calls.

inline std::uint8_t DisplaySurface::lowByteCapped(std::int16_t colour) {
    const auto lowByte = static_cast<std::uint8_t>(static_cast<std::uint16_t>(colour) & 0xFFu);
    return lowByte > 15 ? std::uint8_t{15} : lowByte;
}

inline void DisplaySurface::drawPixel(Pixel p, std::uint8_t attribute) {
    if (!onSurface(p)) return;
    pixels_[index(p.x, p.y)] = attribute;
    changes_.markPixel(p.x, p.y);
}

inline void DisplaySurface::setPixel(PointI point, std::int16_t colour, std::source_location where) {
    drawPixel(resolve(point, where), lowByteCapped(colour));
}

inline std::int16_t DisplaySurface::pixelAt(SurfacePixel place) const {
    if (!onSurface(place)) return -1;
    return pixels_[index(place.x, place.y)];
}

inline std::int16_t DisplaySurface::getPixel(std::int16_t x, std::int16_t y,
                                             std::source_location where) const {
    return pixelAt(resolve(PointI{x, y}, where));
}
