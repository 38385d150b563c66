#pragma once
// The star scene's state and the parts of its frame, so that the scene and the benchmark run the
// same code. runStarfield composes them: enter, then runFrame until a key, then leave.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "effects/scene_context.h"
#include "effects/star_lanes.h"
#include "effects/star_step.h"

class BitmapFont;
class CreditsTable;

// The star scene's colours: the three star greys and the two the glyphs carry.
void setStarPalette(DisplaySurface& surface);

class Starfield {
public:
    // A new drift every this many frames.
    static constexpr std::int16_t framesPerDrift = 50;

    // The credit lines come from the table, drawn in the font.
    Starfield(CreditsTable& credits, const BitmapFont& font) : credits_(credits), font_(font) {}

    // The five palette entries, the foreground, the world window, the stars (objectCount of
    // them; none for a count below 1), the reseed and the first credit stamp.
    void enter(SceneContext& scene, std::int16_t objectCount);
    // One frame after the key test: update, count, retrace wait, draw.
    void runFrame(SceneContext& scene);
    void updateStars(SceneContext& scene);
    // Counts the frame. The 50th chooses a new drift and shows no line; any other frame shows
    // the next credit line once more than a second has passed since the last one.
    void countFrame(SceneContext& scene);
    void drawStars(SceneContext& scene);
    // Clears the credit band, fades the star colours and releases the stars.
    void leave(SceneContext& scene);

    // The stars as they are now, valid until the next call.
    std::span<const Star> stars() const;
    Drift drift() const { return drift_; }
    std::int16_t frameCount() const { return frameCount_; }

private:
    void chooseDrift(SceneContext& scene);
    void showNextCreditLine(SceneContext& scene);

    StarLanes stars_;
    mutable std::vector<Star> starsSeen_;
    Drift drift_;
    std::int16_t frameCount_ = 0;
    // Seconds on the platform's steady clock, which does not fall back at midnight.
    double lastLineTime_ = 0.0;
    std::string item_;
    CreditsTable& credits_;
    const BitmapFont& font_;
};
