/*
 * Places the dots of the orbit scene, then moves and draws them one at a time. placeDots fixes
 * each dot's radius, row and angle; startDot and showDot make the first drawing. After that each
 * frame calls moveDot before drawDot, which relies on prevX being the position last drawn.
 */
#include "effects/dot_step.h"

#include <algorithm>
#include <cmath>

#include "display/display_surface.h"
#include "effects/scene_constants.h"
#include "numeric/numeric_conventions.h"

namespace {

constexpr float nearestStart = 50.0f;

std::int16_t randomRadius(RandomGenerator& random) {
    // Exact in double precision: a 24-bit random number times 350.
    return roundToInt(static_cast<double>(random.nextUniform()) * 350.0 - 175.0);
}

float randomAngle(RandomGenerator& random) { return random.nextUniform() * 6.28f; }

}  // namespace

std::int16_t animatedDotCount(std::int16_t dotCount) {
    return std::clamp<std::int16_t>(dotCount, 0, dotCapacity);
}

std::int16_t dotRow(std::int16_t i, std::int16_t dotCount) {
    // For a count of 10, row 1 is 35 - 175 = -140 and row 10 is 175. A count of 0 would divide by
    // zero, but placeDots asks for no row then.
    const std::int16_t divisor = std::min(dotCount, dotCapacity);
    return roundToInt(static_cast<double>(i) / static_cast<double>(divisor) * 350.0 - 175.0);
}

float horizontalOffset(std::int16_t radius, float angle) {
    return static_cast<float>(radius) * std::sin(angle);
}

DotTable placeDots(RandomGenerator& random, std::int16_t dotCount) {
    DotTable dots{};
    const std::int16_t animated = animatedDotCount(dotCount);
    for (std::int16_t i = 1; i <= dotCapacity; ++i) {
        Dot& dot = dots[static_cast<std::size_t>(i - 1)];
        // A dot that would start within 50 units of the axis draws its radius and angle again.
        do {
            dot.radius = randomRadius(random);
            if (i <= animated) dot.row = dotRow(i, dotCount);
            dot.angle = randomAngle(random);
        } while (std::fabs(horizontalOffset(dot.radius, dot.angle)) < nearestStart);
        dot.y = dot.row;
        dot.prevY = dot.y;
    }
    return dots;
}

// Leaves prevX at the table's 0, so in the first showDot a dot left of the axis counts as moving
// left.
void startDot(Dot& dot) {
    dot.x = roundToInt(horizontalOffset(dot.radius, dot.angle));
    dot.y = dot.row;
}

void moveDot(Dot& dot, float phase) {
    dot.prevX = dot.x;
    dot.x = roundToInt(horizontalOffset(dot.radius, dot.angle + phase));
}

void showDot(Dot& dot, DisplaySurface& surface) {
    dot.under = surface.getPixel(dot.x, dot.y);
    const bool behindPicture = dot.prevX > dot.x && dot.under < attributes::background;
    if (!behindPicture) surface.setPixel(PointI{dot.x, dot.y}, attributes::dot);
}

void drawDot(Dot& dot, DisplaySurface& surface) {
    // Restoring comes first: if the dot has not moved, showDot would otherwise save its own
    // attribute 14 as the covered one.
    surface.setPixel(PointI{dot.prevX, dot.prevY}, dot.under);
    showDot(dot, surface);
}
