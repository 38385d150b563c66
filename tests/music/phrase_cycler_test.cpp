/*
 * Calls the phrase cycler with a counter set by the test and reads back what the player put into
 * the queue. The counter picks the phrase and goes up by one per call, from 4 back to 1, while
 * tempo and default length stay in the player from one call to the next. No device ticks here, so
 * the tests empty the queue themselves between phrases.
 */
#include "music/phrase_cycler.h"

#include <gtest/gtest.h>

#include <atomic>

#include <vector>

#include "music/music_player.h"
#include "music/note_queue.h"
#include "music/sound_output.h"
#include "platform/virtual/virtual_platform.h"

namespace {

// The parts of the tune as the driver wires them, on a virtual platform.
struct TuneParts {
    explicit TuneParts(VirtualPlatform& platformToUse) : platform(platformToUse) {}
    VirtualPlatform& platform;
    NoteQueue noteQueue;
    std::atomic<bool> checkFlag{false};
    SoundOutput sound{noteQueue, checkFlag};
    // Reached only if the player has to wait for room. The callback holds this object's address,
    // so the object must stay where it was built.
    MusicPlayer music{sound, [this] { platform.waitForSoundProgress(); }};
    float phraseCounter = 0.0f;
};

class PhraseCyclerTest : public ::testing::Test {
protected:
    // The call's phrase as the frequencies of its tone entries (0 for a rest); the queue is
    // emptied, as if it had been played.
    std::vector<std::uint16_t> queueNextPhrase() {
        PhraseCycler::queueNextPhrase(tune.music, tune.phraseCounter);
        std::vector<std::uint16_t> tones;
        while (const auto taken = tune.noteQueue.pop())
            if (taken->entry.kind == EntryKind::Tone) tones.push_back(taken->entry.frequency);
        return tones;
    }

    // Declared before the tune, which keeps a reference to it, so it is built first and destroyed
    // last.
    VirtualPlatform platform;
    TuneParts tune{platform};
};

// Serves for phrase 3 as well, which sounds the same six notes. Phrases 2 and 4 end with a 0 for
// their closing rest.
const std::vector<std::uint16_t> phraseOne = {131, 98, 82, 87, 82, 65};
const std::vector<std::uint16_t> phraseTwo = {131, 98, 82, 87, 98, 65, 0};
const std::vector<std::uint16_t> phraseFour = {131, 110, 98, 110, 123, 131, 0};

}  // namespace

TEST_F(PhraseCyclerTest, TheFirstCallStartsPhraseOne) {
    tune.phraseCounter = 1.0f;
    PhraseCycler::queueNextPhrase(tune.music, tune.phraseCounter);
    EXPECT_EQ(tune.phraseCounter, 2.0f);
    EXPECT_TRUE(tune.sound.running());
    // Six tones out of twelve entries leave six gaps, one for each note.
    EXPECT_EQ(tune.noteQueue.size(), 12);
    EXPECT_EQ(tune.noteQueue.toneCount(), 6);
    EXPECT_EQ(tune.noteQueue.pop()->entry, (NoteEntry{EntryKind::Tone, 171, 131}));
}

TEST_F(PhraseCyclerTest, PlaysTheFourPhrasesInTurnAndStartsOver) {
    tune.phraseCounter = 1.0f;
    const struct {
        std::vector<std::uint16_t> tones;
        float counterAfter;
    } calls[] = {{phraseOne, 2.0f},  {phraseTwo, 3.0f}, {phraseOne, 4.0f},
                 {phraseFour, 1.0f}, {phraseOne, 2.0f}, {phraseTwo, 3.0f}};
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        EXPECT_EQ(queueNextPhrase(), calls[i].tones) << "call " << i;
        EXPECT_EQ(tune.phraseCounter, calls[i].counterAfter) << "call " << i;
    }
}

TEST_F(PhraseCyclerTest, PhraseThreeAfterPhraseTwoPlaysOctaveOnesCAtTempo183) {
    tune.phraseCounter = 1.0f;
    // Two phrases go first so that phrase 3 starts from the settings phrase 2 left in the player,
    // not from fresh ones. The helper also empties the queue, so the pop below yields phrase 3's
    // first entry.
    queueNextPhrase();
    queueNextPhrase();
    PhraseCycler::queueNextPhrase(tune.music, tune.phraseCounter);
    EXPECT_EQ(tune.noteQueue.pop()->entry, (NoteEntry{EntryKind::Tone, 171, 131}));
    EXPECT_EQ(tune.music.state().tempo, 183);
}

TEST_F(PhraseCyclerTest, TheClosingRestsLastASixth) {
    tune.phraseCounter = 1.0f;
    queueNextPhrase();
    // Phrase 2 sets the default length 6 for its own rest; phrase 4 relies on it.
    for (const float counter : {2.0f, 4.0f}) {
        // After phrase 2 the counter stands at 3; setting it to 4 skips phrase 3, so phrase 4
        // meets the default length just as phrase 2 left it.
        tune.phraseCounter = counter;
        PhraseCycler::queueNextPhrase(tune.music, tune.phraseCounter);
        NoteEntry last;
        while (const auto taken = tune.noteQueue.pop()) last = taken->entry;
        EXPECT_EQ(last, (NoteEntry{EntryKind::Tone, 130, 0})) << "phrase " << counter;
    }
}

TEST_F(PhraseCyclerTest, ACounterOfNoPhraseQueuesNothingAndStillAdvances) {
    // 2.5 is neither rounded nor cut to a phrase number, and the step of one applies to it all the
    // same.
    const struct {
        float before;
        float after;
    } cases[] = {{0.0f, 1.0f}, {2.5f, 3.5f}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        tune.phraseCounter = c.before;
        EXPECT_TRUE(queueNextPhrase().empty()) << c.before;
        EXPECT_EQ(tune.phraseCounter, c.after) << c.before;
    }
}
