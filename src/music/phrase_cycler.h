#pragma once
// Keeps the intro's four-phrase tune going, one phrase per call.

#include <array>
#include <string_view>

class MusicPlayer;

namespace PhraseCycler {
inline constexpr std::array<std::string_view, 4> phrases = {
    "mbt183o1c4<g4e6f4e4c6",
    "mb>c4<g4e6f6g6c6l6n0",
    "mb>c4<g4e6f4e4c6",
    "mb>c4<a4g6a6b6>c6n0",
};
// Plays the phrase the counter names (1 to 4) and moves the counter on, from 4 back to 1.
void queueNextPhrase(MusicPlayer& music, float& phraseCounter);
}  // namespace PhraseCycler
