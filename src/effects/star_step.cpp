#include "effects/star_step.h"

#include <utility>

#include "display/display_surface.h"
#include "numeric/numeric_conventions.h"

namespace {

constexpr std::int16_t black = 0;
constexpr std::int16_t nearStarAttribute = 6;
constexpr float depthPerAttribute = 7.0f;

// Additions of 16-bit integers keep 16 bits.
std::int16_t add16(std::int16_t a, std::int16_t b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a) + static_cast<std::uint16_t>(b));
}

// The depth never falls to 0: it is above 1.0 whenever a star is projected.
std::int16_t project(std::int16_t position, float depth) {
    return roundToInt(static_cast<float>(position) / depth);
}

}  // namespace

std::int16_t randomFieldCoordinate(RandomGenerator& random) {
    return roundToInt(static_cast<double>(random.nextUniform()) * 4000.0 - 2000.0);
}

Star placeStar(RandomGenerator& random) {
    Star star;
    star.x = randomFieldCoordinate(random);
    star.y = randomFieldCoordinate(random);
    star.z = static_cast<float>(static_cast<double>(random.nextUniform()) * 20.0 + 1.0);
    return star;
}

void updateStar(Star& star, Drift drift, const DisplaySurface& surface, RandomGenerator& random) {
    star.x = add16(star.x, drift.x);
    star.y = add16(star.y, drift.y);
    std::swap(star.prevX, star.screenX);
    std::swap(star.prevY, star.screenY);
    star.screenX = project(star.x, star.z);
    star.screenY = project(star.y, star.z);
    star.z = star.z - depthStep;
    const bool tooClose = !(star.z > nearestDepth);
    if (tooClose || !surface.covers(star.screenX, star.screenY)) {
        star.x = randomFieldCoordinate(random);
        star.y = randomFieldCoordinate(random);
        star.z = respawnDepth;
    }
}

void drawStar(Star& star, DisplaySurface& surface) {
    if (star.under == black) surface.setPixel(PointI{star.prevX, star.prevY}, black);
    star.under = surface.getPixel(star.screenX, star.screenY);
    if (star.under == black) {
        const auto attribute =
            static_cast<std::int16_t>(nearStarAttribute + floorToInt(star.z / depthPerAttribute));
        surface.setPixel(PointI{star.screenX, star.screenY}, attribute);
    }
}
