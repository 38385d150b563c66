#pragma once
// One star of the star field and what a frame does to it: the update before the retrace wait and
// the erase-and-draw after it. Kept apart from the scene so each step can be checked on its own.

#include <cstdint>
#include <source_location>
#include <utility>

#include "display/display_surface.h"
#include "effects/scene_constants.h"
#include "numeric/numeric_conventions.h"

// Positions are in units of the scene's world window (-200, -200)-(200, 200).
struct Star {
    std::int16_t x = 0;
    std::int16_t y = 0;
    float z = 0.0f;  // depth: the projected position is position / depth
    std::int16_t screenX = 0;
    std::int16_t screenY = 0;
    std::int16_t prevX = 0;
    std::int16_t prevY = 0;
    // What getPixel found where the star was due to be drawn: 0 means it was drawn there; any
    // other attribute, or -1 off the surface, means it was not, and so it must not be erased.
    std::int16_t under = 0;
};

// The amount every star moves each frame.
struct Drift {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

inline constexpr float respawnDepth = 20.0f;
inline constexpr float depthStep = 0.2f;
inline constexpr float nearestDepth = 1.0f;

// roundToInt(r * 4000.0 - 2000.0) of the next random number: -2000..2000. The product of a
// random number (24 bits) and 4000 is exact in double precision, so only the final rounding acts.
std::int16_t randomFieldCoordinate(RandomGenerator& random);

// A new star at the scene's start: x, y, then the depth r * 20.0 + 1.0, in [1.0, 21.0).
Star placeStar(RandomGenerator& random);

// The two steps of every star of every frame are defined here, so that they compile into the
// scene's loops instead of costing two calls a star.
namespace starStep {

inline constexpr float depthPerAttribute = 7.0f;

// Additions of 16-bit integers keep 16 bits.
inline std::int16_t add16(std::int16_t a, std::int16_t b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a) + static_cast<std::uint16_t>(b));
}

// The depth never falls to 0: it is above 1.0 whenever a star is projected.
inline std::int16_t project(std::int16_t position, float depth) {
    return roundToInt(static_cast<float>(position) / depth);
}

// The three places a frame resolves a star's point through the world window, each a step of its
// own that can stop the program, whichever loop takes it: the update's test that this frame's
// projection is on the surface, the erase of last frame's, and the draw of this frame's.
constexpr std::source_location updateStep = std::source_location::current();
constexpr std::source_location eraseStep = std::source_location::current();
constexpr std::source_location drawStep = std::source_location::current();

inline SurfacePixel placeOf(const DisplaySurface& surface, std::int16_t x, std::int16_t y,
                            std::source_location step) {
    return surface.placeOf(PointI{x, y}, step);
}

// 6 + floorToInt(z / 7.0): 6 near, 7 middle, 8 far.
inline std::int16_t attributeOf(float depth) {
    return static_cast<std::int16_t>(attributes::nearStar + floorToInt(depth / depthPerAttribute));
}

}  // namespace starStep

// Drift, remember last frame's projection, project with the depth before the step, step closer,
// and respawn far away (x, y, depth 20) when the star is too close or its projection has left
// the surface. A respawned star keeps this frame's projection for drawing and erasing.
inline void updateStar(Star& star, Drift drift, const DisplaySurface& surface, RandomGenerator& random) {
    star.x = starStep::add16(star.x, drift.x);
    star.y = starStep::add16(star.y, drift.y);
    std::swap(star.prevX, star.screenX);
    std::swap(star.prevY, star.screenY);
    star.screenX = starStep::project(star.x, star.z);
    star.screenY = starStep::project(star.y, star.z);
    star.z = star.z - depthStep;
    const bool tooClose = !(star.z > nearestDepth);
    if (tooClose || !DisplaySurface::onSurface(
                        starStep::placeOf(surface, star.screenX, star.screenY, starStep::updateStep))) {
        star.x = randomFieldCoordinate(random);
        star.y = randomFieldCoordinate(random);
        star.z = respawnDepth;
    }
}

// Erase the star where it was drawn last frame, then draw it where the pixel is black, in the
// attribute of its depth.
inline void drawStar(Star& star, DisplaySurface& surface) {
    if (star.under == attributes::black) {
        surface.setPixelAt(starStep::placeOf(surface, star.prevX, star.prevY, starStep::eraseStep),
                           attributes::black);
    }
    const SurfacePixel place = starStep::placeOf(surface, star.screenX, star.screenY, starStep::drawStep);
    star.under = surface.pixelAt(place);
    if (star.under == attributes::black) surface.setPixelAt(place, starStep::attributeOf(star.z));
}
