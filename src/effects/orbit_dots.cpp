#include "effects/orbit_dots.h"

#include "effects/palette_ramps.h"
#include "effects/scene_constants.h"
#include "effects/scenes.h"

namespace {

constexpr float startPhase = 0.1f;
constexpr float phaseStep = 0.05f;
// The phase wraps at 6.28, not at 2 pi: where the dots stand after the first turn depends on it.
constexpr float fullTurn = 6.28f;

}  // namespace

void OrbitDots::enter(SceneContext& scene, std::int16_t dotCount) {
    scene.random.reseed(static_cast<double>(scene.secondsSinceMidnight()));
    scene.surface.setWindow(sceneWindowLow, sceneWindowLow, sceneWindowHigh, sceneWindowHigh);
    dots_ = placeDots(scene.random, dotCount);
    count_ = static_cast<std::size_t>(animatedDotCount(dotCount));
    flashBackground(scene.surface);
    for (Dot& dot : movingDots()) {
        startDot(dot);
        showDot(dot, scene.surface);
    }
    phase_ = startPhase;
}

void OrbitDots::runFrame(SceneContext& scene) {
    turn();
    moveDots();
    scene.waitVerticalRetrace();
    drawDots(scene);
}

void OrbitDots::turn() {
    phase_ = phase_ + phaseStep;
    if (phase_ > fullTurn) phase_ = phase_ - fullTurn;
}

void OrbitDots::moveDots() {
    for (Dot& dot : movingDots()) {
        moveDot(dot, phase_);
    }
}

void OrbitDots::drawDots(SceneContext& scene) {
    for (Dot& dot : movingDots()) {
        drawDot(dot, scene.surface);
    }
}

void runOrbitDots(SceneContext& scene, std::int16_t objectCount) {
    OrbitDots orbit;
    orbit.enter(scene, objectCount);
    // The frame loop of the orbit scene. The world window stays set on return; the driver resets it.
    while (!scene.keyPressed()) orbit.runFrame(scene);
}
