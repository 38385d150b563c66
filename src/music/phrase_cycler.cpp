#include "music/phrase_cycler.h"

#include "intro/runtime.h"

// The counter only ever holds whole numbers, so the exact comparisons and additions are safe;
// the four tests run one after the other, as the tune was written.
void PhraseCycler::queueNextPhrase(Runtime& runtime) {
    if (runtime.phraseCounter == 1.0f) runtime.music.play(phrases[0]);
    if (runtime.phraseCounter == 2.0f) runtime.music.play(phrases[1]);
    if (runtime.phraseCounter == 3.0f) runtime.music.play(phrases[2]);
    if (runtime.phraseCounter == 4.0f) runtime.music.play(phrases[3]);
    runtime.phraseCounter = runtime.phraseCounter + 1.0f;
    if (runtime.phraseCounter == 5.0f) runtime.phraseCounter = 1.0f;
}
