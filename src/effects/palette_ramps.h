#pragma once
// The fixed sequences of palette changes between and inside the scenes.

#include <cstdint>

class DisplaySurface;

// The greys of the near, middle and far stars at one step of their fade.
struct StarGreys {
    std::int16_t near;
    std::int16_t middle;
    std::int16_t far;
    friend bool operator==(const StarGreys&, const StarGreys&) = default;
};
// Level v for the near stars, floor(3v / 4) and floor(2v / 4) for the others.
StarGreys starGreysAt(std::int16_t level);

void blackOut(DisplaySurface& surface);
void showGradient(DisplaySurface& surface);
// 32 steps of starGreysAt, from 63 down to 1.
void fadeOutStarColors(DisplaySurface& surface);
void flashBackground(DisplaySurface& surface);
