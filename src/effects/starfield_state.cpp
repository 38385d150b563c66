/*
 * Runs a star scene on a Runtime, which supplies the surface, random numbers, credits and clocks,
 * with pollEvents called between the steps. Stars are held as whole Star records and go one at a
 * time through updateStar before the retrace wait and drawStar after it. The drift, the frame
 * count and the time of the last credit line carry over from frame to frame, so enter must set
 * them before the first runFrame.
 */
#include "effects/starfield_state.h"

#include <algorithm>

#include "effects/credit_line.h"
#include "effects/palette_color.h"
#include "effects/palette_ramps.h"
#include "intro/runtime.h"
#include "numeric/numeric_conventions.h"
#include "text/text_line_renderer.h"

namespace {

// With no drift, a star respawned at x 2000 and depth 20 projects to 2000 / 20 = 100, halfway from
// the centre to the edge, and passes 200 once its depth drops below 10.
constexpr float windowLow = -200.0f;
constexpr float windowHigh = 200.0f;
constexpr std::int16_t bandRight = 640;  // one past the surface; the fill clips it
constexpr std::int16_t black = 0;
constexpr std::int16_t starForeground = 6;
constexpr double secondsPerLine = 1.0;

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

void setStarWindow(Runtime& runtime) {
    runtime.surface.setWindow(windowLow, windowLow, windowHigh, windowHigh);
}

void clearCreditBand(Runtime& runtime) {
    runtime.surface.fillBox(PointI{0, creditBandTop}, PointI{bandRight, creditBandBottom}, black);
}

double steadyNow(Runtime& runtime) { return runtime.platform.steadySeconds(); }

}  // namespace

void Starfield::enter(Runtime& runtime) {
    for (const PaletteEntry& entry : starPalette) {
        pollEvents(runtime);
        runtime.surface.setPalette(entry.attribute,
                                   paletteColor(entry.red, entry.green, entry.blue));
    }
    pollEvents(runtime);
    runtime.surface.setForeground(starForeground);
    pollEvents(runtime);
    setStarWindow(runtime);
    pollEvents(runtime);
    // A count below 1 leaves the field empty; the credits and the key still work.
    const auto count = static_cast<std::size_t>(std::max<std::int16_t>(runtime.objectCount, 0));
    stars_.assign(count, Star{});
    drift_ = Drift{};
    frameCount_ = 0;
    pollEvents(runtime);
    runtime.random.reseed(static_cast<double>(runtime.clock()));
    for (Star& star : stars_) {
        pollEvents(runtime);
        star = placeStar(runtime.random);
    }
    pollEvents(runtime);
    lastLineTime_ = steadyNow(runtime);
}

void Starfield::runFrame(Runtime& runtime) {
    updateStars(runtime);
    countFrame(runtime);
    pollEvents(runtime);
    runtime.surface.waitVerticalRetrace();
    drawStars(runtime);
}

void Starfield::updateStars(Runtime& runtime) {
    for (Star& star : stars_) {
        pollEvents(runtime);
        // With x 100, drift 4 and depth 10, the star moves to 104, projects to 10.4, rounded to
        // 10, and only then steps to depth 9.8.
        updateStar(star, drift_, runtime.surface, runtime.random);
    }
}

void Starfield::countFrame(Runtime& runtime) {
    pollEvents(runtime);
    frameCount_ = static_cast<std::int16_t>(frameCount_ + 1);
    pollEvents(runtime);
    if (frameCount_ == framesPerDrift) {
        frameCount_ = 0;
        // Chosen after this frame's update, so it first acts in the next one; until the first
        // choice the drift is zero.
        chooseDrift(runtime);
    } else if (lastLineTime_ + secondsPerLine < steadyNow(runtime)) {
        showNextCreditLine(runtime);
    }
}

void Starfield::drawStars(Runtime& runtime) {
    for (Star& star : stars_) {
        pollEvents(runtime);
        // Star order matters: when two stars meet on a black pixel, the later one finds it lit,
        // keeps that attribute in under, and is neither drawn now nor erased next frame.
        drawStar(star, runtime.surface);
    }
}

void Starfield::leave(Runtime& runtime) {
    pollEvents(runtime);
    // The band is given in pixels, so the world window must be lifted before the fill.
    runtime.surface.resetWindow();
    pollEvents(runtime);
    clearCreditBand(runtime);
    pollEvents(runtime);
    fadeOutStarColors(runtime);
    pollEvents(runtime);
    stars_.clear();
    stars_.shrink_to_fit();
    item_.clear();
}

// Draws x before y, so swapping the two changes the drift a given random sequence produces.
// Targets 1234 and -1990 give a drift of 25 and -40.
void Starfield::chooseDrift(Runtime& runtime) {
    const std::int16_t targetX = randomFieldCoordinate(runtime.random);
    pollEvents(runtime);
    const std::int16_t targetY = randomFieldCoordinate(runtime.random);
    pollEvents(runtime);
    // A fiftieth of a field coordinate: -40..40 per frame.
    drift_.x = roundToInt(targetX / 50.0);
    drift_.y = roundToInt(targetY / 50.0);
}

void Starfield::showNextCreditLine(Runtime& runtime) {
    pollEvents(runtime);
    item_ = runtime.credits.readItem();
    pollEvents(runtime);
    // The table's last item marks its end: start again and show the first item in its place.
    if (item_.find(creditsEndMarker) != std::string::npos) {
        pollEvents(runtime);
        runtime.credits.restart();
        pollEvents(runtime);
        item_ = runtime.credits.readItem();
    }
    pollEvents(runtime);
    runtime.surface.resetWindow();
    pollEvents(runtime);
    clearCreditBand(runtime);
    pollEvents(runtime);
    drawCentredLine(runtime, item_, creditLineTop);
    pollEvents(runtime);
    // drawStar resolves points through the window, so it has to be back before this frame's stars
    // are drawn.
    setStarWindow(runtime);
    pollEvents(runtime);
    lastLineTime_ = steadyNow(runtime);
}
