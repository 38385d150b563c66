/*
 * Moves a field of stars towards the viewer and shows timed credit lines in a band until a key is
 * pressed. Each frame first moves the stars, then counts itself, which may pick a new drift or
 * show a new line, and draws the stars only after the retrace wait. Updating and drawing both need
 * the world window, so the credit code that lifts it has to put it back. Leaving releases the
 * stars.
 */
#include "effects/starfield.h"

#include <algorithm>
#include <vector>

#include "effects/palette_color.h"
#include "effects/palette_ramps.h"
#include "effects/scene_constants.h"
#include "effects/scenes.h"
#include "numeric/numeric_conventions.h"
#include "text/credits_table.h"
#include "text/text_line_renderer.h"

namespace {

constexpr std::int16_t bandRight = 640;  // one past the surface; the fill clips it
constexpr double secondsPerLine = 1.0;

// Attributes 6 to 8 must stay in step with attributeOf: a star respawned at depth 20 gets 6 +
// floor(20 / 7) = 8, the darkest grey.
struct PaletteEntry {
    std::int16_t attribute;
    std::int16_t red;
    std::int16_t green;
    std::int16_t blue;
};

// Near, middle and far stars in greys; 9 and 12 colour the glyph pixels that carry them.
constexpr PaletteEntry starPalette[] = {
    {6, 63, 63, 63}, {7, 48, 48, 48}, {8, 32, 32, 32}, {9, 0, 50, 63}, {12, 0, 63, 50},
};

void setStarWindow(SceneContext& scene) {
    scene.surface.setWindow(sceneWindowLow, sceneWindowLow, sceneWindowHigh, sceneWindowHigh);
}

void clearCreditBand(SceneContext& scene) {
    scene.surface.fillBox(PointI{0, creditBandTop}, PointI{bandRight, creditBandBottom}, attributes::black);
}

}  // namespace

void setStarPalette(DisplaySurface& surface) {
    for (const PaletteEntry& entry : starPalette)
        surface.setPalette(entry.attribute, paletteColor(entry.red, entry.green, entry.blue));
}

void Starfield::enter(SceneContext& scene, std::int16_t objectCount) {
    setStarPalette(scene.surface);
    scene.surface.setForeground(attributes::nearStar);
    setStarWindow(scene);
    // A count below 1 leaves the field empty; the credits and the key still work.
    const auto count = static_cast<std::size_t>(std::max<std::int16_t>(objectCount, 0));
    drift_ = Drift{};
    frameCount_ = 0;
    // Reseeding comes before the first placeStar, so placement, respawns and drifts draw from the
    // new sequence.
    scene.random.reseed(static_cast<double>(scene.secondsSinceMidnight()));
    std::vector<Star> placed(count);
    for (Star& star : placed) {
        star = placeStar(scene.random);
    }
    stars_.assign(placed);
    lastLineTime_ = scene.steadySeconds();
}

void Starfield::runFrame(SceneContext& scene) {
    updateStars(scene);
    // A credit line is drawn here, between update and draw, so the window it restores must equal
    // the one used by the update: the draw reuses pixel places resolved then.
    countFrame(scene);
    scene.waitVerticalRetrace();
    drawStars(scene);
}

void Starfield::updateStars(SceneContext& scene) { stars_.update(drift_, scene.surface, scene.random); }

void Starfield::countFrame(SceneContext& scene) {
    frameCount_ = static_cast<std::int16_t>(frameCount_ + 1);
    if (frameCount_ == framesPerDrift) {
        frameCount_ = 0;
        chooseDrift(scene);
    } else if (lastLineTime_ + secondsPerLine < scene.steadySeconds()) {
        // A line stamped at 10.0 seconds is followed once the clock reads above 11.0, not at 11.0
        // itself. If that falls on a drift frame, the line waits for the next frame.
        showNextCreditLine(scene);
    }
}

void Starfield::drawStars(SceneContext& scene) { stars_.draw(scene.surface); }

// The span points into starsSeen_, which the next call refills and leave releases.
std::span<const Star> Starfield::stars() const {
    starsSeen_.resize(stars_.size());
    for (std::size_t i = 0; i < starsSeen_.size(); ++i) starsSeen_[i] = stars_.star(i);
    return starsSeen_;
}

void Starfield::leave(SceneContext& scene) {
    scene.surface.resetWindow();
    clearCreditBand(scene);
    fadeOutStarColors(scene.surface);
    stars_.clear();
    starsSeen_.clear();
    starsSeen_.shrink_to_fit();
    item_.clear();
}

void Starfield::chooseDrift(SceneContext& scene) {
    const std::int16_t targetX = randomFieldCoordinate(scene.random);
    const std::int16_t targetY = randomFieldCoordinate(scene.random);
    // A fiftieth of a field coordinate: -40..40 per frame.
    drift_.x = roundToInt(targetX / 50.0);
    drift_.y = roundToInt(targetY / 50.0);
}

void Starfield::showNextCreditLine(SceneContext& scene) {
    item_ = credits_.readItem();
    // The table's last item marks its end: start again and show the first item in its place.
    if (item_.find(creditsEndMarker) != std::string::npos) {
        credits_.restart();
        item_ = credits_.readItem();
    }
    scene.surface.resetWindow();
    clearCreditBand(scene);
    drawCentredLine(scene.surface, font_, item_, creditLineTop);
    setStarWindow(scene);
    // Stamped after the drawing, so the next second counts from here and late lines do not pile
    // up.
    lastLineTime_ = scene.steadySeconds();
}

void runStarfield(SceneContext& scene, std::int16_t objectCount, CreditsTable& credits,
                  const BitmapFont& font) {
    Starfield field(credits, font);
    field.enter(scene, objectCount);
    // The frame loop of the star scene.
    while (!scene.keyPressed()) field.runFrame(scene);
    field.leave(scene);
}
