#include "marble_slab.h"

#include <algorithm>
#include <cmath>

#include "carved_shapes.h"
#include "marble_noise.h"
#include "numeric/numeric_conventions.h"

namespace {

// The bevels are 45-degree chamfers: height rises by one for each pixel across them.
constexpr float slabBevel = 5.0f;
constexpr float letterBevel = 6.0f;
// A shallow groove that frames the face of the slab.
constexpr float grooveInset = 12.0f;
constexpr float grooveHalfWidth = 2.0f;
constexpr float grooveDepth = 1.6f;

constexpr std::uint32_t veinSeed = 0x6D65726Du;
constexpr std::uint32_t cloudSeed = 0x726F636Bu;

// The stone's tones run from attribute 3 (dark grey) to 13 (pale cyan); 14 is kept for the
// glints on lit edges, so that dots passing in front stay visible on the face. 0..2, the
// gradient's reds, paint the walls of the letters.
constexpr float darkestTone = 3.0f;
constexpr float palestTone = 13.0f;
constexpr int glintTone = 14;

struct Vector3 {
    float x;
    float y;
    float z;
};

Vector3 normalised(Vector3 v) {
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}

float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Light from the upper left, as the eye expects it.
const Vector3 light = normalised({-0.55f, -0.7f, 0.9f});

float surfaceHeight(const CarvingLayout& layout, Point2 p) {
    const float slab = slabDistance(layout, p);
    const float slabRise = std::clamp(-slab, 0.0f, slabBevel);
    const float letterRise = std::clamp(letterDistance(layout, p), 0.0f, letterBevel);
    const float groove = std::max(0.0f, 1.0f - std::abs(slab + grooveInset) / grooveHalfWidth) * grooveDepth;
    return std::min(slabRise, letterRise) - groove;
}

// How a face of the given slope is lit, relative to the flat face (1).
struct Lighting {
    float diffuse;
    float glint;
};

Lighting lightingAt(const CarvingLayout& layout, Point2 p) {
    const float step = 0.5f;
    const float dx = surfaceHeight(layout, {p.x + step, p.y}) - surfaceHeight(layout, {p.x - step, p.y});
    const float dy = surfaceHeight(layout, {p.x, p.y + step}) - surfaceHeight(layout, {p.x, p.y - step});
    const Vector3 normal = normalised({-dx / (2.0f * step), -dy / (2.0f * step), 1.0f});
    const float diffuse = std::max(0.0f, dot(normal, light)) / light.z;
    // Blinn half vector with the viewer straight in front; the 32nd power by squaring.
    const Vector3 half = normalised({light.x, light.y, light.z + 1.0f});
    float glint = std::max(0.0f, dot(normal, half));
    for (int i = 0; i < 5; ++i) glint *= glint;
    const float flat = [&] {
        float g = half.z;
        for (int i = 0; i < 5; ++i) g *= g;
        return g;
    }();
    return {diffuse, std::max(0.0f, glint - flat)};
}

struct Stone {
    float tone;  // 0 dark .. 1 pale
};

float sharpened(float ridge, int squarings) {
    for (int i = 0; i < squarings; ++i) ridge *= ridge;
    return ridge;
}

// A vein runs where the wave crosses zero: 1 on the vein, falling to 0 away from it.
float veinAt(float wave) { return 1.0f - std::abs(wave); }

Stone stoneAt(Point2 p) {
    const float warp = fractalNoise(p.x / 110.0f, p.y / 110.0f, 5, veinSeed) * 1.4f;
    const float main = veinAt(smoothWave((p.x * 0.8f + p.y * 0.6f) / 150.0f + warp));
    const float crossWarp = fractalNoise(p.x / 70.0f + 31.0f, p.y / 70.0f, 5, veinSeed + 1u) * 1.2f;
    const float cross = veinAt(smoothWave((p.x * 0.55f - p.y * 0.83f) / 95.0f + crossWarp));
    const float cloud =
        std::clamp((fractalNoise(p.x / 55.0f, p.y / 55.0f, 5, cloudSeed) - 0.5f) * 2.1f + 0.5f, 0.0f, 1.0f);
    // Each vein has a thin bright core and a soft halo where it has stained the stone around it.
    const float veins = 0.5f * sharpened(main, 4) + 0.18f * sharpened(main, 2) + 0.35f * sharpened(cross, 5);
    const float tone = 0.12f + 0.36f * cloud + veins;
    return {std::clamp(tone, 0.0f, 1.0f)};
}

// 4 x 4 ordered dither thresholds in (0, 1).
float ditherThreshold(int x, int y) {
    static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (static_cast<float>(bayer[y % 4][x % 4]) + 0.5f) / 16.0f;
}

// The face and the slab's outer bevel: the stone's tone, lightened or darkened by the slope.
std::uint8_t faceAttribute(const Stone& stone, const Lighting& lighting, int x, int y) {
    const float threshold = ditherThreshold(x, y);
    if (lighting.glint > threshold) return glintTone;
    // Slopes facing the light turn less than the full diffuse change would suggest, so lift them.
    const float slope = lighting.diffuse - 1.0f;
    const float shaded = stone.tone + slope * (slope > 0.0f ? 1.8f : 0.6f);
    const float level = darkestTone + shaded * (palestTone - darkestTone) + threshold - 0.5f;
    return static_cast<std::uint8_t>(std::clamp(roundToInt(level), static_cast<std::int16_t>(darkestTone),
                                                static_cast<std::int16_t>(palestTone)));
}

// The walls of the letters are painted red, as cut inscriptions often are: bright red where
// the wall faces the light, brown where it turns away.
std::uint8_t letterWallAttribute(const Lighting& lighting, int x, int y) {
    const float level = std::clamp((1.25f - lighting.diffuse) * 2.6f, 0.0f, 2.0f);
    return static_cast<std::uint8_t>(std::clamp(roundToInt(level + ditherThreshold(x, y) - 0.5f),
                                                static_cast<std::int16_t>(0), static_cast<std::int16_t>(2)));
}

}  // namespace

IndexedImage paintMarbleSlab(int width, int height) {
    const CarvingLayout layout = layOutCarving(width, height);
    IndexedImage picture(width, height, openingAttribute);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Point2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const float letter = letterDistance(layout, p);
            if (slabDistance(layout, p) >= 0.0f || letter < 0.0f) continue;
            const Lighting lighting = lightingAt(layout, p);
            picture.set(x, y,
                        letter < letterBevel ? letterWallAttribute(lighting, x, y)
                                             : faceAttribute(stoneAt(p), lighting, x, y));
        }
    }
    return picture;
}
