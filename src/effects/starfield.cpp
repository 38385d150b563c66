#include "effects/scenes.h"
#include "effects/starfield_state.h"

void runStarfield(SceneContext& scene, std::int16_t objectCount, CreditsTable& credits,
                  const BitmapFont& font) {
    Starfield field(credits, font);
    field.enter(scene, objectCount);
    // The frame loop of the star scene.
    while (!scene.keyPressed()) field.runFrame(scene);
    field.leave(scene);
}
