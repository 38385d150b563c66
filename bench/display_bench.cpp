// The star scene's per-frame pixel traffic: for every star an erase, a read and a draw through
// the world window. A frame of 6553 stars should stay well under 0.2 ms. And a frame of the real
// scene taken to a window's pixels as the window does it: the changed spans converted at the
// window's scale where they differ from what the window shows, the tiles where they did gathered
// into the rectangles to upload.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "display/display_surface.h"
#include "effects/starfield_state.h"
#include "intro/runtime.h"
#include "numeric/numeric_conventions.h"
#include "platform/sdl/window_pixels.h"
#include "platform/virtual/virtual_platform.h"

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

// A star frame and its way into a window of 1024 x 768 (scale 1) or 1600 x 1200 (scale 2).
void starFrameShownInWindow(benchmark::State& state) {
    VirtualPlatform platform;
    auto runtime = std::make_unique<Runtime>(platform);
    runtime->surface.open();
    runtime->objectCount = static_cast<std::int16_t>(state.range(0));
    const bool scaleTwo = state.range(1) == 2;
    std::vector<std::uint8_t> memory(static_cast<std::size_t>(scaleTwo ? 1600 * 1200 * 4 : 1024 * 768 * 4));
    const PixelTarget target{memory.data(), (scaleTwo ? 1600 : 1024) * 4, scaleTwo ? 1600 : 1024,
                             scaleTwo ? 1200 : 768, 4};
    const SurfaceLayout layout = layoutSurface(target.width, target.height);
    const PixelPalette colours = argbPalette(runtime->surface.palette());
    auto shown = std::make_unique<ShownAttributes>(runtime->surface.attributes());
    std::vector<DirtyRegion> uploads;
    SceneContext scene = runtime->scene();
    Starfield field(runtime->credits, runtime->font);
    field.enter(scene, runtime->objectCount);
    for (auto _ : state) {
        field.updateStars(scene);
        field.drawStars(scene);
        const DirtyTiles tiles = runtime->surface.changes().takeTiles();
        const DirtyTiles converted =
            drawChangedPixels(runtime->surface.attributes(), *shown, colours, tiles, layout, target);
        collectTileRuns(converted, uploads);
        benchmark::DoNotOptimize(memory.data());
        benchmark::DoNotOptimize(uploads.data());
    }
}
BENCHMARK(starFrameShownInWindow)
    ->Args({100, 1})
    ->Args({100, 2})
    ->Args({6553, 1})
    ->Args({6553, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
