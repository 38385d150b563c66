#include "effects/key_test.h"
#include "effects/scenes.h"
#include "effects/starfield_state.h"
#include "intro/runtime.h"

void runStarfield(Runtime& runtime) {
    Starfield field;
    field.enter(runtime);
    while (!keyPressed(runtime)) field.runFrame(runtime);
    field.leave(runtime);
}
