/*
 * Turns random numbers into star positions and depths, drawn strictly in the order x, y, depth, so
 * a given seed repeats the field.
 */
#include "effects/star_step.h"

#include "numeric/numeric_conventions.h"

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
