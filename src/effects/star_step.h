#pragma once
// One star of the star field and what a frame does to it: the update before the retrace wait and
// the erase-and-draw after it. Kept apart from the scene so each step can be checked on its own.

#include <cstdint>

class DisplaySurface;
class RandomGenerator;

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

// Drift, remember last frame's projection, project with the depth before the step, step closer,
// and respawn far away (x, y, depth 20) when the star is too close or its projection has left
// the surface. A respawned star keeps this frame's projection for drawing and erasing.
void updateStar(Star& star, Drift drift, const DisplaySurface& surface, RandomGenerator& random);

// Erase the star where it was drawn last frame, then draw it where the pixel is black, in
// 6 + floorToInt(z / 7.0): 6 near, 7 middle, 8 far.
void drawStar(Star& star, DisplaySurface& surface);
