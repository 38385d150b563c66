// A sound device that gives another rate than the one asked for: the notes keep their pitch and
// their length in samples at the device's rate. SDL's disk driver, opened at 44 100 Hz when
// 48 000 are asked for, writes what the device was given into a file of the test's own.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "music/note_queue.h"
#include "music/sound_output.h"
#include "platform/sdl/sdl_audio_device.h"
#include "support/sample_analysis.h"
#include "support/temporary_directory.h"

namespace {

// Differs from the 48 000 Hz that is requested, so samples made for the wrong rate show up: a 440
// Hz note made for 48 000 Hz and played at 44 100 would measure about 404 Hz.
constexpr int deviceRate = 44100;

// Passed to SdlAudioDevice in place of its usual way to open a device. Only the frequency of the
// wanted format is changed, and the last argument of 0 allows SDL no changes of its own, so the
// obtained format reports 44 100.
std::uint32_t openAt44100(const SDL_AudioSpec& wanted, SDL_AudioSpec& obtained) {
    SDL_AudioSpec offered = wanted;
    offered.freq = deviceRate;
    return SDL_OpenAudioDevice(nullptr, 0, &offered, &obtained, 0);
}

// Reads the raw file as signed 16-bit samples, low byte first; an odd last byte is dropped. Each
// byte goes through uint8_t so that a negative char does not spread its sign over the high byte:
// 0x34 0x12 gives 0x1234.
std::vector<std::int16_t> samplesOf(const std::filesystem::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    return samples;
}

TEST(SdlAudioRate, NotesKeepPitchAndLengthAtTheRateTheDeviceGave) {
    ASSERT_NE(SdlAudioDevice::requestedRate, deviceRate);
    TemporaryDirectory dir;
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", (dir / "tune.raw").c_str(), 1);
    std::atomic<bool> checkFlag{false};
    NoteQueue queue;
    SoundOutput output{queue, checkFlag};
    const struct {
        std::uint16_t hertz;
        std::uint16_t ticks;
    } notes[] = {{440, 20}, {131, 30}};
    for (const auto& note : notes) {
        ASSERT_TRUE(queue.tryPush(NoteEntry{EntryKind::Tone, note.ticks, note.hertz}));
        // The silence after each tone keeps the two notes apart as separate segments.
        ASSERT_TRUE(queue.tryPush(NoteEntry{EntryKind::Gap, 5, 0}));
    }
    {
        SdlAudioDevice device(&openAt44100);
        device.start(output);
        ASSERT_TRUE(device.onDevice()) << "the disk driver did not open";
        EXPECT_EQ(device.sampleRate(), deviceRate);
        output.start();
        // The count bounds the wait, so a device that makes no progress fails the test instead of
        // hanging it.
        for (int i = 0; i < 400 && output.running(); ++i) device.waitForProgress();
        ASSERT_FALSE(output.running()) << "the notes were not played";
        device.stop();
    }
    ::unsetenv("SDL_DISKAUDIOFILE");
    ::unsetenv("SDL_AUDIODRIVER");

    const auto samples = samplesOf(dir / "tune.raw");
    const auto segments = findSegments(samples);
    ASSERT_GE(segments.size(), std::size(notes));
    // Segments are matched to notes by position, in the order they were queued.
    for (std::size_t i = 0; i < std::size(notes); ++i) {
        EXPECT_NEAR(measuredFrequency(samples, segments[i], deviceRate), notes[i].hertz, 1.0) << "note " << i;
        EXPECT_NEAR(static_cast<double>(segments[i].length()), samplesOfTicks(notes[i].ticks, deviceRate),
                    1.0)
            << "note " << i;
    }
}

std::uint32_t noDevice(const SDL_AudioSpec&, SDL_AudioSpec&) { return 0; }

// Without a device the silent clock ticks the output as the samples real time has made due
// would: never ahead of it, however it is woken (a loaded machine only makes it later).
TEST(SdlAudioRate, TheSilentClockTicksNoFasterThanRealTime) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::atomic<bool> checkFlag{false};
    NoteQueue queue;
    SoundOutput output{queue, checkFlag};
    constexpr std::uint16_t ticks = 300;
    ASSERT_TRUE(queue.tryPush(NoteEntry{EntryKind::Tone, ticks, 440}));
    SdlAudioDevice device(&noDevice);
    device.start(output);
    ASSERT_FALSE(device.onDevice());
    const auto begun = std::chrono::steady_clock::now();
    output.start();
    for (int i = 0; i < 400 && output.running(); ++i) device.waitForProgress();
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - begun;
    device.stop();
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_FALSE(output.running()) << "the note was not played";
    // The first tick may come at once after the start.
    const double lasts = (ticks - 1) * double{SoundOutput::timerPeriodsPerTick} / SoundOutput::timerHz;
    EXPECT_GE(taken.count(), lasts) << "the note's ticks ran ahead of real time";
}

}  // namespace
