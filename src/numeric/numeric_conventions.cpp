/*
 * Converts reals to integers with a range check, draws pseudo-random numbers and splits and joins
 * times of day. The converters and divideReal leave through stopWithError with the caller's
 * location instead of returning a bad value. The generator's whole state is one 24-bit seed, which
 * nextUniform() advances and reseed() replaces in part.
 */
#include "numeric/numeric_conventions.h"

#include <bit>
#include <cmath>

#include "numeric/error_stop.h"

namespace {

// std::nearbyint rounds ties to even in the default rounding mode, which nothing here changes.
long double nearestTiesToEven(long double value) { return std::nearbyint(value); }

std::int16_t toInt16(long double rounded, std::source_location where) {
    // The rounded value is tested: 32767.4 passes as 32767, while 32767.5 ties to 32768 and stops.
    // NaN needs its own test, as it compares false with both bounds.
    if (std::isnan(rounded) || rounded < -32768.0L || rounded > 32767.0L)
        stopWithError(errors::overflow, where);
    return static_cast<std::int16_t>(rounded);
}

}  // namespace

void stopWithOverflow(std::source_location where) { stopWithError(errors::overflow, where); }

std::int16_t roundToInt(long double value, std::source_location where) {
    return toInt16(nearestTiesToEven(value), where);
}

std::int32_t roundToInt32(long double value, std::source_location where) {
    const long double rounded = nearestTiesToEven(value);
    if (std::isnan(rounded) || rounded < -2147483648.0L || rounded > 2147483647.0L)
        stopWithError(errors::overflow, where);
    return static_cast<std::int32_t>(rounded);
}

float divideReal(float dividend, float divisor, std::source_location where) {
    // Negative zero compares equal to zero and stops as well.
    if (divisor == 0.0f) stopWithError(errors::divisionByZero, where);
    return dividend / divisor;
}

float RandomGenerator::nextUniform() {
    // Wrapping at 32 bits does no harm, since only the low 24 are kept. From the start seed
    // 0x050000 the next is 0xB49EC3, which gives about 0.7055475.
    seed_ = (seed_ * 16598013u + 12820163u) & 0xFFFFFFu;
    // A float holds 24 bits exactly, so the result stays below 1.
    return static_cast<float>(seed_) / 16777216.0f;
}

void RandomGenerator::reseed(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto w2 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFFu);
    const auto w3 = static_cast<std::uint32_t>((bits >> 48) & 0xFFFFu);
    // For 1.0, w3 is 0x3FF0 and w2 is 0, so the seed becomes 0x3FF0 followed by its old low byte;
    // the same value can therefore start different sequences.
    seed_ = ((w2 ^ w3) << 8) | (seed_ & 0xFFu);
}

float secondsSinceMidnight(const TimeOfDay& time) {
    const std::int64_t hundredths =
        ((60 * std::int64_t{time.hour} + time.minute) * 60 + time.second) * 100 + time.hundredths;
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

TimeOfDay timeOfDayFromHundredths(std::int64_t hundredthsSinceMidnight) {
    constexpr std::int64_t perDay = 24 * 60 * 60 * 100;
    // The second remainder lifts negative input into the day: -1 becomes 23:59:59.99.
    std::int64_t h = ((hundredthsSinceMidnight % perDay) + perDay) % perDay;
    TimeOfDay time;
    time.hundredths = static_cast<int>(h % 100);
    h /= 100;
    time.second = static_cast<int>(h % 60);
    h /= 60;
    time.minute = static_cast<int>(h % 60);
    time.hour = static_cast<int>(h / 60);
    return time;
}
