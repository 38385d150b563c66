/*
 * Fills the curtain's table of steps from one random phase and a sine with jitter, drawing a fresh
 * random number for each x.
 */
#include "effects/curtain_columns.h"

#include <algorithm>
#include <cmath>

#include "numeric/numeric_conventions.h"

namespace {

constexpr std::int16_t smallestStep = 4;

}  // namespace

CurtainColumns randomCurtainColumns(RandomGenerator& random) {
    CurtainColumns columns;
    columns.wavePhase = roundToInt(static_cast<double>(random.nextUniform()) * 320.0);
    for (std::int16_t x = 0; x <= curtainLastColumn; ++x) {
        // The sines are single precision here as in the orbit scene.
        const float wave = std::sin(static_cast<float>(x + columns.wavePhase) / 100.0f) * 6.0f + 13.0f;
        const float jitter = random.nextUniform() * 8.0f - 4.0f;
        const std::int16_t step = roundToInt(wave + jitter);
        // The wave bottoms out at 7 and the jitter at -4, so a sum of 3 is raised to 4.
        columns.step[static_cast<std::size_t>(x)] = std::max(step, smallestStep);
    }
    return columns;
}
