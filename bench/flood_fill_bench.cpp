// The picture step's fill of the whole cleared surface, the largest single drawing of the intro.

#include <benchmark/benchmark.h>

#include "display/display_surface.h"

namespace {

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

}  // namespace
