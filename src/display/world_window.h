#pragma once
// The world window of the surface: setWindow's mapping of world coordinates to pixels, and a
// cache of it per axis. When the window is off, points are pixels already. A coordinate that
// does not fit 16 bits stops the program at `where`, the drawing step that passed it.

#include <cstdint>
#include <limits>
#include <source_location>
#include <vector>

#include "numeric/numeric_conventions.h"

struct PointI {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

// A pixel position, on the surface or not.
struct SurfacePixel {
    std::int32_t x;
    std::int32_t y;
};

class WorldWindow {
public:
    // World (x1, y1)-(x2, y2) to the whole surface, either corner first; "Illegal function call"
    // when it has no width or no height.
    void set(float x1, float y1, float x2, float y2,
             std::source_location where = std::source_location::current());
    void reset() { on_ = false; }
    bool on() const { return on_; }

    SurfacePixel resolve(PointI point, std::source_location where = std::source_location::current()) const {
        if (!on_) return {point.x, point.y};
        return {columns_.pixelOf(point.x, where), rows_.pixelOf(point.y, where)};
    }
    SurfacePixel resolve(PointF point, std::source_location where = std::source_location::current()) const;

private:
    // The pixel coordinates of the integer world coordinates of one axis, filled in as they are
    // met: the scenes map the same few hundred integers through the same window every frame,
    // and the extended-precision rounding is far slower than a table look-up. The table covers
    // the coordinates near the window, small enough to stay in the cache next to the pixels;
    // the rare coordinates far outside it are mapped every time.
    class AxisCache {
    public:
        void setMapping(double minimum, double scale);
        std::int16_t pixelOf(std::int16_t world, std::source_location where) {
            const auto slot = static_cast<std::uint32_t>(world + reach);
            if (slot >= pixels_.size()) return computePixel(world, where);
            const std::int16_t entry = pixels_[slot];
            return entry != notCached ? entry : computeAndStore(world, slot, where);
        }

    private:
        std::int16_t computePixel(std::int16_t world, std::source_location where) const;
        std::int16_t computeAndStore(std::int16_t world, std::uint32_t slot, std::source_location where);
        static constexpr std::int32_t reach = 8192;
        // A pixel of -32768 is never stored and is simply mapped again each time.
        static constexpr std::int16_t notCached = std::numeric_limits<std::int16_t>::min();
        double minimum_ = 0.0;
        double scale_ = 0.0;
        std::vector<std::int16_t> pixels_;
    };

    bool on_ = false;
    double xmin_ = 0.0;
    double ymin_ = 0.0;
    double sx_ = 1.0;
    double sy_ = 1.0;
    mutable AxisCache columns_;
    mutable AxisCache rows_;
};
