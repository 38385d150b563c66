#include "effects/orbit_dots_state.h"
#include "effects/scenes.h"

void runOrbitDots(SceneContext& scene, std::int16_t objectCount) {
    OrbitDots orbit;
    orbit.enter(scene, objectCount);
    // The frame loop of the orbit scene. The world window stays set on return; the driver resets it.
    while (!scene.keyPressed()) orbit.runFrame(scene);
}
