#pragma once
// The three scenes: each runs to its end on the scene context's surface.

#include <cstdint>

#include "effects/scene_context.h"

class BitmapFont;
class CreditsTable;

// objectCount stars (none below 1), credit lines from the table in the font, until a key.
void runStarfield(SceneContext& scene, std::int16_t objectCount, CreditsTable& credits,
                  const BitmapFont& font);
// objectCount dots, at most 100 of them moving, until a key.
void runOrbitDots(SceneContext& scene, std::int16_t objectCount);
void runCurtainWipe(SceneContext& scene, const std::int16_t& colour);
