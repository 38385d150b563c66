#pragma once
// The column speeds of a curtain wipe: a sine wave across the screen, shifted at random, with
// some random jitter per column.

#include <array>
#include <cstdint>

class RandomGenerator;

inline constexpr std::int16_t curtainLastColumn = 640;  // the tables run 0..640 included
using CurtainTable = std::array<std::int16_t, curtainLastColumn + 1>;

struct CurtainColumns {
    std::int16_t wavePhase = 0;  // 0..320
    CurtainTable step{};         // rows a column grows per pass, 4..23
};

// One random number for the phase, then one per x = 0..640:
// roundToInt(sin((x + wavePhase) / 100.0) * 6.0 + 13.0 + (r * 8.0 - 4.0)), at least 4.
CurtainColumns randomCurtainColumns(RandomGenerator& random);
