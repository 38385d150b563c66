/*
 * Renders queued entries to samples and checks both the clock and the wave. The synthesiser is
 * what ticks the output, at the pace of the samples it produces, so the first tests count ticks
 * against samples through entries one tick long. The later ones queue a few tones, render until
 * the output stops, and measure pitch, length and the steps between neighbouring samples.
 * Rendering carries on from block to block, so the block size must not affect the result.
 */
#include "music/square_wave_synthesiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "music_rig.h"
#include "support/sample_analysis.h"

namespace {

constexpr int rate = 48000;

class SquareWaveSynthesiserTest : public ::testing::Test {
protected:
    void queue(std::initializer_list<NoteEntry> entries) {
        for (const NoteEntry& entry : entries) ASSERT_TRUE(rig.queue.tryPush(entry));
        // Rendering an output that has not been started would give silence and leave the entries
        // in the queue.
        rig.output.start();
    }
    std::vector<std::int16_t> render(std::size_t count) {
        std::vector<std::int16_t> samples(count);
        synth.render(rig.output, samples);
        return samples;
    }
    // Renders until the output has stopped, and a little silence after.
    std::vector<std::int16_t> renderAll() {
        std::vector<std::int16_t> samples;
        while (rig.output.running()) {
            const std::vector<std::int16_t> block = render(1000);
            samples.insert(samples.end(), block.begin(), block.end());
        }
        // Gives a sound that ends right at the edge of a block some silence after it, where its
        // end can be found.
        const std::vector<std::int16_t> tail = render(100);
        samples.insert(samples.end(), tail.begin(), tail.end());
        return samples;
    }

    MusicRig rig;
    SquareWaveSynthesiser synth{rate};
};

// The subtraction is done in int, so a swing between the two extremes of 16-bit samples does not
// overflow. Fewer than two samples give 0.
int largestStep(const std::vector<std::int16_t>& samples) {
    int largest = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    return largest;
}

// A band-limited edge of the square spreads its 2 x amplitude over two samples, so no step
// between neighbouring samples exceeds 1.5 x amplitude; a hard edge would be 2 x amplitude.
constexpr int largestBandLimitedStep = SquareWaveSynthesiser::amplitude * 3 / 2 + 1;

}  // namespace

TEST(SquareWaveSynthesiserClock, RunsExactlyTheTicksThatTheSamplesLast) {
    for (const int sampleRate : {44100, 48000, 22050}) {
        MusicRig rig;
        SquareWaveSynthesiser synth(sampleRate);
        // Entries of one tick each: every tick takes out exactly one, so entries taken = ticks.
        std::uint64_t pushed = 0;
        std::uint64_t rendered = 0;
        std::vector<std::int16_t> block(997);
        // Block sizes run from 1 to 997 and start over, so ticks fall at many places within a
        // block. Time lost or gained at a block's edge would add up and break the exact count
        // below.
        for (std::size_t blockSize = 1; rendered < 600000; blockSize = blockSize % 997 + 1) {
            while (rig.queue.tryPush(tone(1, 440))) ++pushed;
            rig.output.start();
            synth.render(rig.output, std::span<std::int16_t>(block).first(blockSize));
            rendered += blockSize;
            const std::uint64_t ticks = pushed - static_cast<std::uint64_t>(rig.queue.size());
            // Worked out from the total rendered rather than block by block, so rounding does not
            // pile up. The division rounds down: a tick counts once the samples have lasted it in
            // full.
            const std::uint64_t expected =
                rendered * SoundOutput::timerHz /
                (std::uint64_t{SoundOutput::timerPeriodsPerTick} * static_cast<std::uint64_t>(sampleRate));
            ASSERT_EQ(ticks, expected) << sampleRate << " Hz after " << rendered << " samples";
        }
    }
}

TEST(SquareWaveSynthesiserClock, AdvancingSilentlyRunsTheSameTicksAsRendering) {
    MusicRig rendered;
    MusicRig silent;
    SquareWaveSynthesiser renderer(rate);
    SquareWaveSynthesiser skipper(rate);
    std::vector<std::int16_t> block(811);
    for (int round = 0; round < 400; ++round) {
        for (MusicRig* rig : {&rendered, &silent}) {
            while (rig->queue.tryPush(tone(1, 440))) {}
            rig->output.start();
        }
        renderer.render(rendered.output, block);
        skipper.advanceSilently(silent.output, block.size());
        // Both queues are topped up before each round, so equal sizes mean equal ticks in that
        // round. 811 samples need not be a whole number of ticks, so the fraction left over has to
        // be carried on alike too.
        ASSERT_EQ(rendered.queue.size(), silent.queue.size()) << "round " << round;
    }
}

TEST(SquareWaveSynthesiserPitch, SoundsTheTimerDivisorFrequency) {
    // The divisor is 1193180 / frequency, rounded down, and the pitch that sounds follows from it.
    // For 440 that is 2711, giving about 440.13 Hz; for 7902 it is 150, giving about 7954.5 Hz, so
    // high notes stray further. A queued 0 is a rest and must not be divided by.
    const struct {
        std::uint16_t queued;
        double sounded;
    } cases[] = {{0, 0.0},
                 {440, 1193180.0 / 2711},
                 {131, 1193180.0 / 9108},
                 {65, 1193180.0 / 18356},
                 {7902, 1193180.0 / 150}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SquareWaveSynthesiser::soundedFrequency(c.queued), c.sounded) << c.queued;
}

TEST_F(SquareWaveSynthesiserTest, ALongToneIsASymmetricHalfScaleSquareWithSoftEdges) {
    // The gaps put silence on both sides of the tone, so its first and last edges lie within the
    // samples.
    queue({gap(10), tone(3000, 440), gap(10)});
    const std::vector<std::int16_t> samples = renderAll();
    const std::vector<SoundSegment> segments = findSegments(samples);
    ASSERT_EQ(segments.size(), 1u);
    const SoundSegment& sound = segments.front();

    EXPECT_NEAR(measuredFrequency(samples, sound, rate), SquareWaveSynthesiser::soundedFrequency(440), 0.01);
    EXPECT_NEAR(static_cast<double>(sound.length()), samplesOfTicks(3000, rate), 1.0);
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_EQ(*high, SquareWaveSynthesiser::amplitude);
    EXPECT_EQ(*low, -SquareWaveSynthesiser::amplitude);

    // The last index belongs to the sound, hence the + 1. The 0.0 makes the sum run in double.
    const double sum = std::accumulate(samples.begin() + static_cast<std::ptrdiff_t>(sound.first),
                                       samples.begin() + static_cast<std::ptrdiff_t>(sound.last) + 1, 0.0);
    EXPECT_NEAR(sum / static_cast<double>(sound.length()), 0.0, 5.0) << "no offset";

    EXPECT_EQ(samples[sound.first], SquareWaveSynthesiser::amplitude / 2) << "a soft start from silence";
    // Only a bound, because the tone may end at any point of its period, while its start is fixed.
    EXPECT_LE(std::abs(samples[sound.last]), SquareWaveSynthesiser::amplitude / 2) << "and a soft stop";
    EXPECT_LE(largestStep(samples), largestBandLimitedStep);
    // Two steps that share a rise of 2 x amplitude cannot both be smaller than amplitude, so a
    // wave smoothed over more samples would fail here.
    EXPECT_GT(largestStep(samples), SquareWaveSynthesiser::amplitude) << "but real edges";
}

TEST_F(SquareWaveSynthesiserTest, ThePhaseRunsOnAcrossNotesOfOneFrequency) {
    queue({tone(300, 440), tone(300, 440), tone(301, 440)});
    const std::vector<std::int16_t> samples = renderAll();
    const std::vector<SoundSegment> segments = findSegments(samples);
    ASSERT_EQ(segments.size(), 1u);
    // Every period, including those across the entry boundaries, has the same length.
    const double period = rate / SquareWaveSynthesiser::soundedFrequency(440);
    double previous = -1.0;
    for (std::size_t i = segments[0].first + 1; i <= segments[0].last; ++i) {
        // Only upward crossings count, one per period.
        if (!(samples[i - 1] < 0 && samples[i] >= 0)) continue;
        // Places the crossing between the two samples on a straight line. With -100 at sample 9
        // and 300 at sample 10 it lies at 9 + 100 / 400 = 9.25. Whole sample numbers would be too
        // coarse for the tolerance of 0.2.
        const double at =
            static_cast<double>(i - 1) + -samples[i - 1] / static_cast<double>(samples[i] - samples[i - 1]);
        // A negative value means no crossing has been seen yet, so there is no period to measure.
        if (previous >= 0.0) {
            ASSERT_NEAR(at - previous, period, 0.2) << "at sample " << i;
        }
        previous = at;
    }
}

TEST_F(SquareWaveSynthesiserTest, ChangesOfPitchStartsAndStopsMakeNoClicks) {
    // Different pitches back to back, rests and gaps between, a stop at an arbitrary phase.
    queue({tone(57, 440), tone(41, 880), tone(33, 131), gap(3), tone(29, 7902), tone(7, 0), tone(13, 65),
           tone(5, 494)});
    const std::vector<std::int16_t> samples = renderAll();
    EXPECT_LE(largestStep(samples), largestBandLimitedStep);
    const std::vector<SoundSegment> segments = findSegments(samples);
    // The first three tones run together up to the gap, the 7902 tone stands alone up to the rest,
    // and the last two join again.
    EXPECT_EQ(segments.size(), 3u) << "silence only in the gap and the rest";
    for (const SoundSegment& sound : segments) {
        // Holds whatever sounded before the silence, so the wave starts afresh after a gap or rest
        // instead of resuming its old phase.
        EXPECT_EQ(samples[sound.first], SquareWaveSynthesiser::amplitude / 2);
        EXPECT_LE(std::abs(samples[sound.last]), SquareWaveSynthesiser::amplitude / 2);
    }
}

TEST_F(SquareWaveSynthesiserTest, RestsGapsAndAStoppedOutputAreSilent) {
    queue({tone(20, 0), gap(20)});
    const std::vector<std::int16_t> samples = renderAll();
    // Exact zeros, including the 100 samples rendered after the output stopped.
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }));
}

TEST_F(SquareWaveSynthesiserTest, ResetRestartsSilentAfterTheOutputWasSilenced) {
    queue({tone(500, 440)});
    render(5000);
    rig.output.silenceAndEmpty();
    // The output does not know the synthesiser, so emptying it cannot clear what the synthesiser
    // still holds of the tone. Both calls are needed for silence from the very first sample.
    synth.reset();
    const std::vector<std::int16_t> after = render(200);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::int16_t s) { return s == 0; }));
}
