#pragma once
// Keeps the intro's four-phrase tune going, one phrase per call.

#include <array>
#include <string_view>

class MusicPlayer;

namespace PhraseCycler {
// The four phrases, made at build time from the maker's source assets/tune.txt.
extern const std::array<std::string_view, 4> phrases;
// Plays the phrase the counter names (1 to 4) and moves the counter on, from 4 back to 1.
void queueNextPhrase(MusicPlayer& music, float& phraseCounter);
}  // namespace PhraseCycler
