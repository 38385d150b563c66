/*
 * Pins down the number rules the rest of the program counts on: rounding and flooring to integers,
 * division, a seeded random generator and the time of day in seconds. Rounding comes in two forms
 * that agree inside the signed 16-bit range; outside it one raises an error stop and the other
 * clamps. The generator's state is a 24-bit seed, so its tests compare seeds as well as the values
 * drawn.
 */
#include "numeric/numeric_conventions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/error_matchers.h"

TEST(RoundToInt, RoundsTiesToEven) {
    // Halves are exact in binary, so 2.5 is a true tie and goes to 2, while 2.51 is none and goes
    // to 3.
    const struct {
        float value;
        int expected;
    } cases[] = {{0.5f, 0},         {1.5f, 2},           {2.5f, 2},         {4.5f, 4},
                 {13.5f, 14},       {-0.5f, 0},          {-2.5f, -2},       {-3.5f, -4},
                 {-171.5f, -172},   {12.5f, 12},         {0.49f, 0},        {2.51f, 3},
                 {32767.0f, 32767}, {-32768.0f, -32768}, {32767.4f, 32767}, {-32768.4f, -32768}};
    for (const auto& c : cases) {
        EXPECT_EQ(roundToInt(c.value), c.expected) << c.value;
        // The window's extended-precision products come through the long double overload.
        EXPECT_EQ(roundToInt(static_cast<long double>(c.value)), c.expected) << c.value << " as long double";
        EXPECT_EQ(roundToIntSaturated(c.value), c.expected) << c.value << " saturated";
    }
}

// Where no error stop may be raised (the sound's thread), the same rounding saturates instead.
TEST(RoundToIntSaturated, KeepsTo16BitsWithoutStopping) {
    // 32767.5 ties to the even 32768, one past the range, and is clamped to 32767. NaN lies on
    // neither side and becomes 0.
    const struct {
        double value;
        int expected;
    } cases[] = {{32767.5, 32767},
                 {40000.0, 32767},
                 {1e12, 32767},
                 {-32768.6, -32768},
                 {-1e12, -32768},
                 {std::numeric_limits<double>::infinity(), 32767},
                 {-std::numeric_limits<double>::infinity(), -32768},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) EXPECT_EQ(roundToIntSaturated(c.value), c.expected) << c.value;
}

TEST(RoundToInt, StopsWithOverflowOutside16BitsOrOnNaN) {
    // The range is checked after rounding: 32767.4 still passes above, but 32767.5 becomes 32768
    // and stops.
    for (const float value :
         {32767.5f, 32768.0f, -32768.6f, 40000.0f, 1e9f, std::numeric_limits<float>::quiet_NaN(),
          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
        EXPECT_ERROR_STOP(roundToInt(value), "Overflow");
}

TEST(FloorToInt, TakesTheGreatestIntegerNotAbove) {
    EXPECT_EQ(floorToInt(47.25f), 47);
    EXPECT_EQ(floorToInt(31.5f), 31);
    EXPECT_EQ(floorToInt(0.75f), 0);
    // Rounding toward zero would give 0 here.
    EXPECT_EQ(floorToInt(-0.5f), -1);
    EXPECT_EQ(floorToInt(31.0f), 31);
}

TEST(DivideReal, StopsOnAZeroDivisor) {
    EXPECT_FLOAT_EQ(divideReal(1.0f, 4.0f), 0.25f);
    EXPECT_ERROR_STOP(divideReal(1.0f, 0.0f), "Division by zero");
}

TEST(RandomGenerator, FirstFiveValuesFromTheStartingSeed) {
    RandomGenerator random;
    const struct {
        std::uint32_t seed;
        float value;
    } expected[] = {{0xB49EC3, 0.7055475115776062f},
                    {0x888E7A, 0.5334240198135376f},
                    {0x945B55, 0.5795186161994934f},
                    {0x4A20C4, 0.289562463760376f},
                    {0x4D4C77, 0.30194801092147827f}};
    for (const auto& e : expected) {
        // Draw first, then read the seed: each value is the new seed divided by 2^24, which a
        // float holds exactly, as in 0xB49EC3 / 2^24 = 0.70554751.
        EXPECT_EQ(random.nextUniform(), e.value);
        EXPECT_EQ(random.seed(), e.seed);
    }
}

TEST(RandomGenerator, ReseedReplacesBits8To23AndKeepsTheLowByte) {
    RandomGenerator random;
    random.reseed(43200.5);
    // As a double, 43200.5 begins with the bits 0x40E51810; 0x40E5 xor 0x1810 gives the 0x58F5 in
    // the middle.
    EXPECT_EQ(random.seed(), 0x58F500u);

    random.setSeed(0x123456);
    random.reseed(0.0);
    EXPECT_EQ(random.seed(), 0x000056u);
}

TEST(RandomGenerator, NeverReachesOne) {
    RandomGenerator random;
    random.setSeed(0xFFFFFF);
    for (int i = 0; i < 100000; ++i) {
        const float r = random.nextUniform();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

TEST(SecondsSinceMidnight, CountsHundredthsOfTheLocalTimeOfDay) {
    EXPECT_EQ(secondsSinceMidnight({12, 0, 0, 50}), 43200.5f);
    EXPECT_EQ(secondsSinceMidnight({0, 0, 0, 0}), 0.0f);
    // A float near 86400 moves in steps of 1/128, so the expected value is narrowed the same way.
    EXPECT_EQ(secondsSinceMidnight({23, 59, 59, 99}), static_cast<float>(8639999 / 100.0));
    const TimeOfDay t = timeOfDayFromHundredths(4320050);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.hundredths, 50);
    EXPECT_EQ(timeOfDayFromHundredths(8640000 + 1).hundredths, 1);  // wraps at midnight
}
