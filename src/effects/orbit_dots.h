#pragma once
// The orbit scene's state and the parts of its frame, so that the scene and the benchmark run
// the same code. runOrbitDots composes them: enter, then runFrame until a key.

#include <cstdint>
#include <span>

#include "effects/dot_step.h"
#include "effects/scene_context.h"

class OrbitDots {
public:
    // The reseed, the world window, the 100 dots, the background flash, the first drawing and
    // the starting phase.
    void enter(SceneContext& scene, std::int16_t objectCount);
    // One frame after the key test: turn, move, retrace wait, draw.
    void runFrame(SceneContext& scene);
    void turn();
    void moveDots();
    void drawDots(SceneContext& scene);

    // The dots that move: the first min(count, 100).
    std::span<const Dot> animated() const { return std::span<const Dot>(dots_).first(count_); }
    const DotTable& dots() const { return dots_; }
    float phase() const { return phase_; }

private:
    std::span<Dot> movingDots() { return std::span<Dot>(dots_).first(count_); }

    DotTable dots_{};
    std::size_t count_ = 0;
    float phase_ = 0.0f;
};
