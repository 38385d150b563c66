// Writes the world-window mapping as a table: for a set of windows, the pixel every probed world
// coordinate resolves to (or "overflow"). Built natively and for the web page; the two tables
// must be the same, whatever `long double` is on each (x87 extended, software binary128).
//
// The probes: every integer the scenes can use, and for every pixel boundary the single-precision
// coordinates nearest to where the exact product crosses it, where a different rounding of the
// extended-precision arithmetic would show.

#include <cmath>
#include <cstdio>
#include <vector>

#include "display/display_surface.h"
#include "display/world_window.h"
#include "numeric/error_stop.h"

namespace {

struct Window {
    float x1, y1, x2, y2;
};

// The intro's window first; then spans that are not exact in binary, and an odd offset.
constexpr Window windows[] = {
    {-200.0f, -200.0f, 200.0f, 200.0f}, {0.0f, 0.0f, 639.0f, 479.0f}, {-1.0f, -1.0f, 1.0f, 1.0f},
    {-320.5f, 7.0f, 10000.0f, 3.3f},    {0.1f, -0.7f, 3.0f, 12.9f},
};

void probe(const WorldWindow& window, float world, bool column) {
    std::printf("%.9g ", static_cast<double>(world));
    try {
        const SurfacePixel pixel = window.resolve(column ? PointF{world, 0.0f} : PointF{0.0f, world});
        std::printf("%d\n", column ? pixel.x : pixel.y);
    } catch (const ErrorStop&) {
        std::printf("overflow\n");
    }
}

// The world coordinates near where pixel boundary n + 1/2 falls on this axis.
void probeBoundaries(const WorldWindow& window, double minimum, double span, int lastPixel, bool column) {
    const double scale = lastPixel / span;
    for (int n = -2 * lastPixel; n <= 3 * lastPixel; ++n) {
        float world = static_cast<float>(minimum + (n + 0.5) / scale);
        for (int step = 0; step < 4; ++step) world = std::nextafter(world, -INFINITY);
        for (int step = 0; step < 9; ++step) {
            probe(window, world, column);
            world = std::nextafter(world, INFINITY);
        }
    }
}

}  // namespace

int main() {
    WorldWindow mapping;
    for (const Window& window : windows) {
        std::printf("window %.9g %.9g %.9g %.9g\n", static_cast<double>(window.x1),
                    static_cast<double>(window.y1), static_cast<double>(window.x2),
                    static_cast<double>(window.y2));
        mapping.set(window.x1, window.y1, window.x2, window.y2);
        for (const bool column : {true, false}) {
            for (int world = -32768; world <= 32767; world += world < -2100 || world > 2100 ? 97 : 1)
                probe(mapping, static_cast<float>(world), column);
            const double low = std::fmin(column ? window.x1 : window.y1, column ? window.x2 : window.y2);
            const double high = std::fmax(column ? window.x1 : window.y1, column ? window.x2 : window.y2);
            probeBoundaries(mapping, low, high - low,
                            column ? DisplaySurface::width - 1 : DisplaySurface::height - 1, column);
        }
    }
    return 0;
}
