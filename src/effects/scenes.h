#pragma once
// The three scenes: each runs to its end on the runtime's surface.

#include <cstdint>

struct Runtime;

void runStarfield(Runtime& runtime);
void runOrbitDots(Runtime& runtime);
void runCurtainWipe(Runtime& runtime, const std::int16_t& colour);
