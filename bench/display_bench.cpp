// The star scene's per-frame pixel traffic: for every star an erase, a read and a draw through
// the world window; the picture step's fill; and a frame of the real scene taken to a window's
// pixels as the window does it: the changed spans converted at the window's scale where they
// differ from what the window shows, the tiles where they did gathered into the rectangles to
// upload.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "display/display_surface.h"
#include "display/image_block.h"
#include "effects/starfield.h"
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

// The picture step's fill of the whole cleared surface, the largest single drawing of the intro.
void fullSurfaceFloodFill(benchmark::State& state) {
    DisplaySurface surface;
    surface.open();
    for (auto _ : state) {
        surface.clear();
        surface.floodFill(PointI{1, 1}, 15, -1);
        benchmark::DoNotOptimize(surface.attributes().data());
    }
}
BENCHMARK(fullSurfaceFloodFill)->Unit(benchmark::kMicrosecond);

// Image blocks put as the intro puts them: the picture whole (its widest block, 240 x 280 pixels)
// and a credit line of 20 glyphs of 16 x 16, each put `count` times, with bits of every plane set.
void blockPut(benchmark::State& state) {
    const auto width = static_cast<std::uint16_t>(state.range(0));
    const auto height = static_cast<std::uint16_t>(state.range(1));
    const auto count = static_cast<int>(state.range(2));
    std::vector<std::uint8_t> block(imageBlockBytes(width, height));
    RandomGenerator random;
    for (std::uint8_t& byte : block) byte = static_cast<std::uint8_t>(random.nextUniform() * 256.0f);
    image_block::writeHeader(block, {width, height});
    auto surface = std::make_unique<DisplaySurface>();
    surface->open();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            const auto x = static_cast<std::int16_t>(200 + i * width % 240);
            surface->putBlock(PointI{x, 100}, block, PutAction::Copy);
        }
        benchmark::DoNotOptimize(surface->attributes().data());
    }
    state.SetItemsProcessed(state.iterations() * width * height * count);
}
BENCHMARK(blockPut)->Args({240, 280, 1})->Args({16, 16, 20})->Unit(benchmark::kMicrosecond);

// A star frame and its way into a window of 1024 x 768 (scale 1) or 1600 x 1200 (scale 2).
struct WindowedStarScene {
    explicit WindowedStarScene(const benchmark::State& state)
        : runtime(std::make_unique<Runtime>(platform)),
          scaleTwo(state.range(1) == 2),
          memory(static_cast<std::size_t>(scaleTwo ? 1600 * 1200 * 4 : 1024 * 768 * 4)),
          target{memory.data(), (scaleTwo ? 1600 : 1024) * 4, scaleTwo ? 1600 : 1024, scaleTwo ? 1200 : 768,
                 4},
          layout(layoutSurface(target.width, target.height)),
          scene(runtime->scene()),
          field(runtime->credits, runtime->font) {
        runtime->surface.open();
        runtime->objectCount = static_cast<std::int16_t>(state.range(0));
        colours = argbPalette(runtime->surface.palette());
        shown = std::make_unique<ShownAttributes>(runtime->surface.attributes());
        field.enter(scene, runtime->objectCount);
    }
    // What the window does at a retrace: the changed spans converted, the uploads gathered.
    void present() {
        const ChangedSpans tiles = runtime->surface.changes().takeTiles();
        const ChangedSpans converted =
            drawChangedPixels(runtime->surface.attributes(), *shown, colours, tiles, layout, target);
        collectTileRuns(converted, uploads);
        benchmark::DoNotOptimize(memory.data());
        benchmark::DoNotOptimize(uploads.data());
    }
    void nextFrame() {
        field.updateStars(scene);
        field.drawStars(scene);
    }

    VirtualPlatform platform;
    std::unique_ptr<Runtime> runtime;
    bool scaleTwo;
    std::vector<std::uint8_t> memory;
    PixelTarget target;
    SurfaceLayout layout;
    PixelPalette colours{};
    std::unique_ptr<ShownAttributes> shown;
    std::vector<DirtyRegion> uploads;
    SceneContext scene;
    Starfield field;
};

void starFrameShownInWindow(benchmark::State& state) {
    WindowedStarScene windowed(state);
    for (auto _ : state) {
        windowed.nextFrame();
        windowed.present();
    }
}
// The stars and the window's scale of both windowed frames.
void starsAtEachScale(benchmark::internal::Benchmark* benchmark) {
    for (const int stars : {100, 6553})
        for (const int scale : {1, 2}) benchmark->Args({stars, scale});
}

BENCHMARK(starFrameShownInWindow)->Apply(starsAtEachScale)->Unit(benchmark::kMicrosecond);

// The same frame as the intro meets it on a busy host: in the 16 ms it sleeps to the retrace,
// other programs take the caches, and every line the frame touches comes from memory again.
// Each frame is preceded, untimed, by a pass over 64 MB that stands for them.
void starFrameShownInWindowAfterSleep(benchmark::State& state) {
    WindowedStarScene windowed(state);
    std::vector<std::uint8_t> others(std::size_t{64} << 20, 1);
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < others.size(); i += 64)
            others[i] = static_cast<std::uint8_t>(others[i] + 1);
        benchmark::ClobberMemory();
        state.ResumeTiming();
        windowed.present();
        windowed.nextFrame();
    }
}
BENCHMARK(starFrameShownInWindowAfterSleep)
    ->Apply(starsAtEachScale)
    ->Iterations(400)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
