// The built intro on a sound server as a desktop has one, a private PulseAudio: what it plays
// into the server's null sink, recorded from the sink's monitor, holds the tune's notes at the
// places and pitches of the capture tool's WAV. And a server that takes the connection and never
// answers holds nothing up: the window is answered and the game started within seconds.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/child_process.h"
#include "support/intro_folder.h"
#include "support/intro_run.h"
#include "support/pulse_server.h"
#include "support/sample_analysis.h"
#include "support/xvfb_server.h"

using namespace std::chrono_literals;

namespace {

constexpr int rate = 48000;

std::uint32_t little(const std::vector<char>& bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

// The samples of a 16-bit mono WAV at 48 kHz; a data chunk whose size was never filled in (a
// recording ended by a signal) runs to the end of the file.
std::vector<std::int16_t> wavSamples(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return {};
    std::size_t at = 12;
    bool pcm = false;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.data() + at, 4);
        const std::size_t size = little(bytes, at + 4, 4);
        if (id == "fmt ")
            pcm = little(bytes, at + 10, 2) == 1 && little(bytes, at + 12, 4) == rate &&
                  little(bytes, at + 22, 2) == 16;
        if (id == "data" && pcm) {
            const std::size_t end = std::min(bytes.size(), at + 8 + size);
            std::vector<std::int16_t> samples((end - at - 8) / 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<std::int16_t>(little(bytes, at + 8 + 2 * i, 2));
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

TEST(RealSoundPath, TheTunesNotesReachTheSoundServerAtTheirPlacesAndPitches) {
    if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
    const PulseServer server;
    if (!server.available()) GTEST_SKIP() << server.why();
    const IntroFolder folder;

    // What the tune is: the capture tool's WAV of the same folder, five seconds of it.
    const ChildResult capture = runChild(
        builtProgram("zarizuda-capture"),
        {"--dir", folder.path().string(), "--until", "300", "--audio", (folder / "capture.wav").string()},
        {});
    ASSERT_EQ(capture.status, 0) << capture.output;
    const auto expected = wavSamples(folder / "capture.wav");
    const auto expectedNotes = findSegments(expected);
    ASSERT_GT(expectedNotes.size(), 12u);

    // What the server heard: its monitor, recorded from before the intro starts until after it ended.
    auto environment = server.clientEnvironment();
    ChildProcess recorder("/usr/bin/parec",
                          {"-d", PulseServer::monitor, "--rate=48000", "--channels=1", "--format=s16le",
                           "--file-format=wav", (folder / "heard.wav").string()},
                          {.environment = environment, .captureErrors = true});
    std::this_thread::sleep_for(500ms);
    environment["SDL_VIDEODRIVER"] = "dummy";
    environment["SDL_AUDIODRIVER"] = "pulseaudio";
    {
        IntroRun intro(builtProgram("zarizuda"), folder.path(), environment, displayVariables());
        std::this_thread::sleep_for(4500ms);
        intro.signal(SIGTERM);
        const auto ending = intro.waitFor(2s);
        ASSERT_TRUE(ending && ending->exited) << "the intro did not end by itself on SIGTERM";
        EXPECT_EQ(ending->status, 128 + SIGTERM) << intro.output();
    }
    std::this_thread::sleep_for(300ms);
    recorder.signal(SIGINT);
    ASSERT_TRUE(recorder.waitFor(5s)) << "parec did not end: " << recorder.errors();
    const auto heard = wavSamples(folder / "heard.wav");
    const auto heardNotes = findSegments(heard);
    ASSERT_GT(heardNotes.size(), 8u) << "the server heard " << heardNotes.size() << " notes in "
                                     << heard.size() << " samples; " << recorder.errors();

    // The monitor loses the start of a stream that joins the running sink, so the first note is
    // short: the places are compared from the second note on, and the last one heard may be cut.
    const auto offset = static_cast<long>(heardNotes[1].first) - static_cast<long>(expectedNotes[1].first);
    std::size_t compared = 0;
    for (std::size_t i = 1; i + 1 < heardNotes.size() && i < expectedNotes.size(); ++i, ++compared) {
        const auto place = static_cast<long>(heardNotes[i].first) - offset;
        EXPECT_LE(std::labs(place - static_cast<long>(expectedNotes[i].first)), 2)
            << "note " << i << " starts elsewhere";
        EXPECT_NEAR(static_cast<double>(heardNotes[i].length()),
                    static_cast<double>(expectedNotes[i].length()), 2.0)
            << "note " << i << " lasts otherwise";
        EXPECT_NEAR(measuredFrequency(heard, heardNotes[i], rate),
                    measuredFrequency(expected, expectedNotes[i], rate), 1.0)
            << "note " << i << " has another pitch";
    }
    EXPECT_GE(compared, 8u);
}

// A sound server that takes the connection and never answers: the intro opens its window, takes
// the keys that end its scenes and hands off to the game within seconds, on the silent clock.
TEST(RealSoundPath, AServerThatNeverAnswersHoldsNothingUp) {
    if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
    XvfbServer x;
    if (!x.available()) GTEST_SKIP() << "Xvfb is not installed";
    const IntroFolder folder;
    const SilentSocket silent(folder / "silent-server");
    ASSERT_TRUE(silent.listening());
    const auto start = std::chrono::steady_clock::now();
    IntroRun intro(builtProgram("zarizuda"), folder.path(),
                   {{"DISPLAY", x.display()},
                    {"SDL_AUDIODRIVER", "pulseaudio"},
                    {"PULSE_SERVER", "unix:" + (folder / "silent-server").string()},
                    {"HOME", folder.path().string()},
                    {"XDG_RUNTIME_DIR", folder.path().string()}},
                   displayVariables());
    const auto window = x.findWindow("zarizuda", 10000);
    ASSERT_TRUE(window) << "no window appeared";
    // A key every half second: each ends a scene once the scene has begun.
    while (!folder.gameStarted() && std::chrono::steady_clock::now() - start < 15s) {
        x.pressKey(*window, "space");
        if (intro.waitFor(500ms)) break;
    }
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_TRUE(folder.gameStarted()) << "no hand-off within " << took.count() << " ms; " << intro.output();
    const auto ending = intro.waitFor(2s);
    ASSERT_TRUE(ending) << "the intro still runs";
    EXPECT_TRUE(ending->exited);
}

}  // namespace
