/*
 * Holds the tune as a table of four phrases and unrolls it into tones with their sounding and
 * silent ticks, adding each rest to the tone before it.
 */
#include "support/written_tune.h"

namespace {

// Ticks at tempo 183: a quarter sounds 171 and rests 24, a sixth 114 and 15, a sixth rest 130.
int toneTicks(int length) { return length == 4 ? 171 : 114; }

}  // namespace

int gapTicks(int length) { return length == 4 ? 24 : 15; }

const std::vector<std::vector<WrittenNote>>& writtenPhrases() {
    static const std::vector<std::vector<WrittenNote>> phrases = {
        {{131, 4}, {98, 4}, {82, 6}, {87, 4}, {82, 4}, {65, 6}},
        {{131, 4}, {98, 4}, {82, 6}, {87, 6}, {98, 6}, {65, 6}, {0, 6}},
        {{131, 4}, {98, 4}, {82, 6}, {87, 4}, {82, 4}, {65, 6}},
        {{131, 4}, {110, 4}, {98, 6}, {110, 6}, {123, 6}, {131, 6}, {0, 6}},
    };
    return phrases;
}

std::vector<ExpectedSound> expectedSounds(int phrases) {
    std::vector<ExpectedSound> sounds;
    const auto& written = writtenPhrases();
    for (int p = 0; p < phrases; ++p) {
        // Index 4 wraps round to phrase 0.
        for (const WrittenNote& note : written[static_cast<std::size_t>(p) % written.size()]) {
            if (note.frequency == 0) {
                // A rest has no entry of its own: after a sixth the gap grows from 15 to 145
                // ticks. This needs an earlier tone, so the table must not open with a rest.
                sounds.back().silenceAfterTicks += sixthRestTicks;
                continue;
            }
            sounds.push_back({note.frequency, toneTicks(note.length), gapTicks(note.length)});
        }
    }
    return sounds;
}
