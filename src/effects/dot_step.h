#pragma once
// One dot of the orbit scene: its placement on entry, its movement and its erase-and-draw. Kept
// apart from the scene so each step can be checked on its own.

#include <array>
#include <cstdint>

class DisplaySurface;
class RandomGenerator;

// Positions are in units of the scene's world window (-200, -200)-(200, 200).
struct Dot {
    std::int16_t radius = 0;  // -175..175; a negative radius mirrors the circle
    std::int16_t row = 0;     // fixed for the run
    float angle = 0.0f;       // starting angle, 0 <= angle < 6.28
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t prevX = 0;
    std::int16_t prevY = 0;
    std::int16_t under = 0;  // the attribute the dot covered, put back when it moves on
};

// The tables always hold 100 dots, whatever the count.
inline constexpr std::int16_t dotCapacity = 100;
using DotTable = std::array<Dot, dotCapacity>;

// The dots that move: the count, at most 100, none below 1.
std::int16_t animatedDotCount(std::int16_t dotCount);

// roundToInt(i / divisor * 350.0 - 175.0): rows spaced evenly down to 175 at i = divisor. The
// divisor is the count, or 100 for a count above 100 so that every row stays on the surface.
std::int16_t dotRow(std::int16_t i, std::int16_t dotCount);

// The horizontal position at an angle: roundToInt(radius * sin(angle)), all in single precision.
float horizontalOffset(std::int16_t radius, float angle);

// All 100 dots draw their radii and angles in the same order whatever the count, drawing again
// until the start lies at least 50 units from the axis; only the animated dots get a row.
DotTable placeDots(RandomGenerator& random, std::int16_t dotCount);

// The start of the first drawing: the position at the starting angle.
void startDot(Dot& dot);
// prevX = x, x = the position at the dot's angle plus the common phase.
void moveDot(Dot& dot, float phase);
// Read what the dot now covers and draw it in attribute 14, unless it moved left (it is behind
// the picture then) onto anything but the background attribute 15. The first drawing does only
// this.
void showDot(Dot& dot, DisplaySurface& surface);
// A frame's drawing: put back what the dot covered last frame, then show it.
void drawDot(Dot& dot, DisplaySurface& surface);
