// One frame of each animated scene without its retrace wait: the star update and the
// erase-and-draw pass at the largest star count the settings allow (32767 / 5 = 6553; target
// under 0.2 ms), and the dots' movement and drawing at the full 100 dots.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "effects/orbit_dots.h"
#include "effects/starfield.h"
#include "intro/runtime.h"
#include "platform/virtual/virtual_platform.h"

namespace {

// The scenes draw through a runtime; the virtual platform keeps it off any display.
struct BenchRuntime {
    explicit BenchRuntime(std::int16_t objectCount) {
        runtime->surface.open();
        runtime->objectCount = objectCount;
    }
    VirtualPlatform platform;
    std::unique_ptr<Runtime> runtime = std::make_unique<Runtime>(platform);
};

void starFrame(benchmark::State& state) {
    BenchRuntime bench(static_cast<std::int16_t>(state.range(0)));
    Runtime& runtime = *bench.runtime;
    SceneContext scene = runtime.scene();
    Starfield field(runtime.credits, runtime.font);
    field.enter(scene, runtime.objectCount);
    for (auto _ : state) {
        field.updateStars(scene);
        field.drawStars(scene);
        benchmark::DoNotOptimize(runtime.surface.attributes().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(starFrame)->Arg(6553)->Unit(benchmark::kMicrosecond);

void dotFrame(benchmark::State& state) {
    BenchRuntime bench(static_cast<std::int16_t>(state.range(0)));
    Runtime& runtime = *bench.runtime;
    runtime.surface.fillBox(PointI{0, 0}, PointI{639, 479}, 15);
    runtime.surface.fillBox(PointI{200, 100}, PointI{439, 379}, 3);
    SceneContext scene = runtime.scene();
    OrbitDots orbit;
    orbit.enter(scene, runtime.objectCount);
    for (auto _ : state) {
        orbit.turn();
        orbit.moveDots();
        orbit.drawDots(scene);
        benchmark::DoNotOptimize(runtime.surface.attributes().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(dotFrame)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
