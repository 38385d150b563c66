#pragma once
// The tune as written down, independently of the player: what a rendering of it must sound
// like, note by note. Shared by the tests of the native rendering and of the web page's.

#include <cstdint>
#include <vector>

struct WrittenNote {
    std::uint16_t frequency;  // 0: a rest
    int length;
};

// The four phrases in the order they are played.
const std::vector<std::vector<WrittenNote>>& writtenPhrases();

// A tone as heard: its frequency, the ticks it sounds, the ticks of silence after it.
struct ExpectedSound {
    std::uint16_t frequency;
    int ticks;
    int silenceAfterTicks;
};

// The sounds of the first `phrases` phrases played in turn (the tune starts over after four).
std::vector<ExpectedSound> expectedSounds(int phrases);

// Ticks at tempo 183 of the closing rest of a phrase: a sixth rest.
inline constexpr int sixthRestTicks = 130;
// Ticks of one pass of the four phrases.
inline constexpr int ticksPerPass = 4148;
// The gap after a quarter and after a sixth.
int gapTicks(int length);
