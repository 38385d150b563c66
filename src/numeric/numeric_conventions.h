#pragma once
// The program's numbers: 16-bit integers, single-precision reals, and the one way a real
// becomes an integer.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <source_location>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

[[noreturn]] void stopWithOverflow(std::source_location where);

// Nearest integer, ties to even; "Overflow" outside 16 bits or on NaN. Every real of the
// program passes through here, many times a frame, so the common path is inline: lrint rounds in
// the default rounding mode (ties to even, which nothing here changes) and gives a value far out
// of range for NaN and infinities.
namespace numericDetail {
inline long nearest(double value) {
#if defined(__SSE2__)
    // cvtsd2si: one instruction, and the "integer indefinite" for NaN or out of 32 bits.
    return _mm_cvtsd_si32(_mm_set_sd(value));
#else
    return std::lrint(value);
#endif
}
}  // namespace numericDetail

inline std::int16_t roundToInt(double value, std::source_location where = std::source_location::current()) {
    const long rounded = numericDetail::nearest(value);
    if (rounded < -32768 || rounded > 32767 || std::isnan(value)) stopWithOverflow(where);
    return static_cast<std::int16_t>(rounded);
}
// The same rounding where no error stop may be raised: on the sound's own thread, for values that
// lie in 16 bits by construction. Beyond them it saturates at the limits; NaN gives 0.
inline std::int16_t roundToIntSaturated(double value) noexcept {
    if (std::isnan(value)) return 0;
    return static_cast<std::int16_t>(numericDetail::nearest(std::clamp(value, -32768.0, 32767.0)));
}
// A single widens to a double exactly, so it rounds the same.
inline std::int16_t roundToInt(float value, std::source_location where = std::source_location::current()) {
    return roundToInt(static_cast<double>(value), where);
}
std::int16_t roundToInt(long double value, std::source_location where = std::source_location::current());

// Nearest integer, ties to even, for values that may leave 16 bits (resolved pixel coordinates
// are checked by the caller). "Overflow" on NaN or outside 32 bits.
std::int32_t roundToInt32(long double value, std::source_location where = std::source_location::current());

// Largest integer not above the value; "Overflow" outside 16 bits or on NaN.
inline std::int16_t floorToInt(float value, std::source_location where = std::source_location::current()) {
    const double floored = std::floor(static_cast<double>(value));  // NaN fails the test below
    if (!(floored >= -32768.0 && floored <= 32767.0)) stopWithOverflow(where);
    return static_cast<std::int16_t>(floored);
}

// A real division; "Division by zero" when the divisor is zero.
float divideReal(float dividend, float divisor, std::source_location where = std::source_location::current());

class RandomGenerator {
public:
    static constexpr std::uint32_t startSeed = 0x050000;

    float nextUniform();
    // Seed bits 8..23 become w2 XOR w3 of the value's 64-bit pattern; bits 0..7 stay.
    void reseed(double value);

    std::uint32_t seed() const { return seed_; }
    void setSeed(std::uint32_t seed) { seed_ = seed & 0xFFFFFFu; }

private:
    std::uint32_t seed_ = startSeed;
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

// (((60 h + m) 60 + s) 100 + hundredths) / 100, rounded once to single precision.
float secondsSinceMidnight(const TimeOfDay& time);
// The time of day that a seconds-since-midnight value in hundredths stands for.
TimeOfDay timeOfDayFromHundredths(std::int64_t hundredthsSinceMidnight);
