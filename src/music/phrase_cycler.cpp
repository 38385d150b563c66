#include "music/phrase_cycler.h"

#include "music/music_player.h"

// The counter only ever holds whole numbers, so the exact comparisons and additions are safe;
// the four tests run one after the other, as the tune was written.
void PhraseCycler::queueNextPhrase(MusicPlayer& music, float& phraseCounter) {
    if (phraseCounter == 1.0f) music.play(phrases[0]);
    if (phraseCounter == 2.0f) music.play(phrases[1]);
    if (phraseCounter == 3.0f) music.play(phrases[2]);
    if (phraseCounter == 4.0f) music.play(phrases[3]);
    phraseCounter = phraseCounter + 1.0f;
    if (phraseCounter == 5.0f) phraseCounter = 1.0f;
}
