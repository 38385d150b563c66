/*
 * Turns lattice points into repeatable pseudo-random values and blends them into noise. valueNoise
 * mixes the four corners of a cell; fractalNoise and turbulence add it up in octaves. Nothing is
 * stored between calls, so the arguments alone decide the result.
 */
#include "marble_noise.h"

#include "numeric/numeric_conventions.h"

namespace {

// Unsigned arithmetic makes negative coordinates and overflowing products wrap instead of being
// undefined.
std::uint32_t hashLattice(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h =
        seed ^ (static_cast<std::uint32_t>(x) * 0x8DA6B343u) ^ (static_cast<std::uint32_t>(y) * 0xD8163841u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// A float holds 24 bits exactly, so dropping 8 keeps the largest value below 1.
float latticeValue(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return static_cast<float>(hashLattice(x, y, seed) >> 8) / 16777216.0f;
}

// Quintic fade: flat at both ends, so cell borders leave no creases in the veins.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float mix(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float valueNoise(float x, float y, std::uint32_t seed) {
    const std::int16_t cellX = floorToInt(x);
    const std::int16_t cellY = floorToInt(y);
    const float u = fade(x - static_cast<float>(cellX));
    const float v = fade(y - static_cast<float>(cellY));
    const float top = mix(latticeValue(cellX, cellY, seed), latticeValue(cellX + 1, cellY, seed), u);
    const float bottom =
        mix(latticeValue(cellX, cellY + 1, seed), latticeValue(cellX + 1, cellY + 1, seed), u);
    return mix(top, bottom, v);
}

// Needs at least one octave, or the final division is 0 / 0. Each octave's own seed keeps the
// lattices from repeating one another.
float fractalNoise(float x, float y, int octaves, std::uint32_t seed) {
    float sum = 0.0f;
    float weight = 1.0f;
    float total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += weight * valueNoise(x, y, seed + static_cast<std::uint32_t>(octave) * 7919u);
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        weight *= 0.5f;
    }
    return sum / total;
}

float turbulence(float x, float y, int octaves, std::uint32_t seed) {
    float sum = 0.0f;
    float weight = 1.0f;
    float total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        const float n = valueNoise(x, y, seed + static_cast<std::uint32_t>(octave) * 7919u);
        // Folds the noise at 0.5: 0.25 and 0.75 both give 0.5.
        sum += weight * (n > 0.5f ? 2.0f * n - 1.0f : 1.0f - 2.0f * n);
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        weight *= 0.5f;
    }
    return sum / total;
}

float smoothWave(float t) {
    const float phase = t - static_cast<float>(floorToInt(t));
    // Phase 0 gives -1, 0.25 gives 0 and 0.5 gives 1; the cubic below has zero slope at -1 and 1,
    // rounding the peaks.
    const float triangle = 1.0f - 4.0f * (phase > 0.5f ? phase - 0.5f : 0.5f - phase);
    return triangle * (1.5f - 0.5f * triangle * triangle);
}
