#include "effects/key_test.h"
#include "effects/orbit_dots_state.h"
#include "effects/scenes.h"
#include "intro/runtime.h"

void runOrbitDots(Runtime& runtime) {
    OrbitDots orbit;
    orbit.enter(runtime);
    // The world window stays set on return; the driver resets it.
    while (!keyPressed(runtime)) orbit.runFrame(runtime);
}
