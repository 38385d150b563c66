// The star scene's per-frame pixel traffic: for every star an erase, a read and a draw through
// the world window. A frame of 6553 stars should stay well under 0.2 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "display/display_surface.h"
#include "numeric/numeric_conventions.h"

namespace {

struct StarPoint {
    std::int16_t x;
    std::int16_t y;
};

std::vector<StarPoint> starPoints(int count) {
    RandomGenerator random;
    std::vector<StarPoint> points;
    for (int i = 0; i < count; ++i) {
        const auto x = static_cast<std::int16_t>(random.nextUniform() * 440.0f - 220.0f);
        const auto y = static_cast<std::int16_t>(random.nextUniform() * 440.0f - 220.0f);
        points.push_back({x, y});
    }
    return points;
}

void starFrameThroughWindow(benchmark::State& state) {
    auto surface = std::make_unique<DisplaySurface>();
    surface->open();
    surface->setWindow(-200.0f, -200.0f, 200.0f, 200.0f);
    const std::vector<StarPoint> stars = starPoints(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const StarPoint& star : stars) {
            surface->setPixel(PointI{star.x, star.y}, 0);
            if (surface->getPixel(star.x, star.y) == 0) surface->setPixel(PointI{star.x, star.y}, 7);
        }
        benchmark::DoNotOptimize(surface->attributes().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(starFrameThroughWindow)->Arg(6553)->Unit(benchmark::kMicrosecond);

void pixelsWithoutWindow(benchmark::State& state) {
    auto surface = std::make_unique<DisplaySurface>();
    surface->open();
    for (auto _ : state) {
        for (std::int16_t i = 0; i < 20000; ++i) {
            const auto x = static_cast<std::int16_t>(i % 640);
            const auto y = static_cast<std::int16_t>(i % 480);
            surface->setPixel(PointI{x, y}, surface->getPixel(x, y));
        }
        benchmark::DoNotOptimize(surface->attributes().data());
    }
    state.SetItemsProcessed(state.iterations() * 40000);
}
BENCHMARK(pixelsWithoutWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
