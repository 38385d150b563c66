/*
 * Runs the orbit scene's dots, polling events between the steps and before each dot. enter places
 * the dots and draws them once; each runFrame then advances the one phase they share, moves them
 * all, waits for the retrace and draws.
 */
#include "effects/orbit_dots_state.h"

#include "effects/palette_ramps.h"
#include "intro/runtime.h"

namespace {

constexpr float windowLow = -200.0f;
constexpr float windowHigh = 200.0f;
constexpr float startPhase = 0.1f;
constexpr float phaseStep = 0.05f;
// The phase wraps here, not at 2 pi, as it always has.
constexpr float fullTurn = 6.28f;

}  // namespace

void OrbitDots::enter(Runtime& runtime) {
    pollEvents(runtime);
    const std::int16_t dotCount = runtime.objectCount;
    pollEvents(runtime);
    runtime.random.reseed(static_cast<double>(runtime.clock()));
    pollEvents(runtime);
    runtime.surface.setWindow(windowLow, windowLow, windowHigh, windowHigh);
    pollEvents(runtime);
    dots_ = placeDots(runtime.random, dotCount);
    // Set before the loop below, since movingDots spans only the first count_ dots.
    count_ = static_cast<std::size_t>(animatedDotCount(dotCount));
    pollEvents(runtime);
    flashBackground(runtime);
    for (Dot& dot : movingDots()) {
        pollEvents(runtime);
        startDot(dot);
        showDot(dot, runtime.surface);
    }
    pollEvents(runtime);
    // runFrame turns before it moves, so the first frame uses about 0.15.
    phase_ = startPhase;
}

void OrbitDots::runFrame(Runtime& runtime) {
    pollEvents(runtime);
    turn();
    moveDots(runtime);
    pollEvents(runtime);
    runtime.surface.waitVerticalRetrace();
    drawDots(runtime);
}

void OrbitDots::turn() {
    phase_ = phase_ + phaseStep;
    // Subtracting keeps the overshoot: about 6.30 becomes 0.02, not 0.
    if (phase_ > fullTurn) phase_ = phase_ - fullTurn;
}

void OrbitDots::moveDots(Runtime& runtime) {
    for (Dot& dot : movingDots()) {
        pollEvents(runtime);
        moveDot(dot, phase_);
    }
}

void OrbitDots::drawDots(Runtime& runtime) {
    for (Dot& dot : movingDots()) {
        pollEvents(runtime);
        drawDot(dot, runtime.surface);
    }
}
