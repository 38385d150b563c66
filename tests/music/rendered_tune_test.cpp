// The tune as it sounds: the four phrases, rendered at 48 kHz while the cycler keeps them coming
// the way the event poll does, measured note by note from the samples.

#include <gtest/gtest.h>

#include <atomic>

#include <vector>

#include "music/music_player.h"
#include "music/note_queue.h"
#include "music/phrase_cycler.h"
#include "music/sound_output.h"
#include "music/square_wave_synthesiser.h"
#include "platform/virtual/virtual_platform.h"
#include "support/sample_analysis.h"
#include "support/written_tune.h"

namespace {

// The parts of the tune as the driver wires them, on a virtual platform.
struct TuneParts {
    explicit TuneParts(VirtualPlatform& platformToUse) : platform(platformToUse) {}
    VirtualPlatform& platform;
    NoteQueue noteQueue;
    std::atomic<bool> checkFlag{false};
    SoundOutput sound{noteQueue, checkFlag};
    MusicPlayer music{sound, [this] { platform.waitForSoundProgress(); }};
    float phraseCounter = 0.0f;
};

constexpr int rate = 48000;
constexpr int passes = 2;

class RenderedTuneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        VirtualPlatform platform;
        TuneParts tune(platform);
        SquareWaveSynthesiser synth(rate);
        tune.phraseCounter = 1.0f;
        PhraseCycler::queueNextPhrase(tune.music, tune.phraseCounter);
        tune.sound.arm();
        tune.sound.setThreshold(1);

        // Small blocks, with the event asked for after each, as frequent polls would.
        std::vector<std::int16_t> block(64);
        int phrasesQueued = 1;
        while (tune.sound.running() && samples_.size() < 100u * rate) {
            synth.render(tune.sound, block);
            samples_.insert(samples_.end(), block.begin(), block.end());
            if (tune.sound.takeLowQueueEvent() && phrasesQueued < passes * 4) {
                PhraseCycler::queueNextPhrase(tune.music, tune.phraseCounter);
                ++phrasesQueued;
            }
        }
        samples_.resize(samples_.size() + 1000, 0);
        segments_ = findSegments(samples_);
    }

    static std::vector<std::int16_t> samples_;
    static std::vector<SoundSegment> segments_;
};

std::vector<std::int16_t> RenderedTuneTest::samples_;
std::vector<SoundSegment> RenderedTuneTest::segments_;

}  // namespace

TEST_F(RenderedTuneTest, EveryNoteHasItsPitchAndLength) {
    const std::vector<ExpectedSound> expected = expectedSounds(passes * 4);
    ASSERT_EQ(segments_.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const double frequency = measuredFrequency(samples_, segments_[i], rate);
        EXPECT_NEAR(frequency, SquareWaveSynthesiser::soundedFrequency(expected[i].frequency), 0.05)
            << "note " << i;
        EXPECT_NEAR(frequency, expected[i].frequency, 0.5) << "note " << i;
        EXPECT_NEAR(static_cast<double>(segments_[i].length()), samplesOfTicks(expected[i].ticks, rate), 1.0)
            << "note " << i;
    }
}

TEST_F(RenderedTuneTest, ThePhrasesJoinWithNoSilenceButTheirOwnGapsAndRests) {
    const std::vector<ExpectedSound> expected = expectedSounds(passes * 4);
    ASSERT_EQ(segments_.size(), expected.size());
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
        const double silence = static_cast<double>(segments_[i + 1].first - segments_[i].last);
        EXPECT_NEAR(silence, samplesOfTicks(expected[i].silenceAfterTicks, rate), 1.0) << "after note " << i;
    }
    // One pass is 4148 ticks; the two passes end with the closing rest of phrase 4.
    const double whole = static_cast<double>(segments_.back().last - segments_.front().first);
    EXPECT_NEAR(whole, samplesOfTicks(passes * ticksPerPass - gapTicks(6) - sixthRestTicks, rate), 1.0);
}
