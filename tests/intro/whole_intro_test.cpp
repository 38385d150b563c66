// The whole intro on the virtual platform: a fixed start time and keys at two ticks give one
// reproducible run, watched tick by tick from the start to the hand-off.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "display/display_surface.h"
#include "intro/intro_sequence.h"
#include "platform/virtual/virtual_platform.h"
#include "support/temporary_directory.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t starSceneKey = 300;
constexpr std::int64_t orbitSceneKey = 600;

// What the run looked like as one tick began.
struct TickView {
    DisplaySurface::Palette palette;
    int starPixels = 0;            // attributes 6..8 outside the picture's rectangle
    int dotPixels = 0;             // attribute 14 outside the picture's rectangle
    std::uint8_t topLeft = 0;      // what the wipes cover first
    std::uint8_t bottomRight = 0;  // and last
};

TickView viewOf(const DisplaySurface& surface) {
    TickView view;
    view.palette = surface.palette();
    const auto& pixels = surface.attributes();
    for (int y = 0; y < DisplaySurface::height; ++y)
        for (int x = 0; x < DisplaySurface::width; ++x) {
            const std::uint8_t a = pixels[static_cast<std::size_t>(y * DisplaySurface::width + x)];
            const bool inPicture = x >= 200 && x < 520 && y >= 100 && y < 340;
            if (inPicture) continue;
            if (a >= 6 && a <= 8) ++view.starPixels;
            if (a == 14) ++view.dotPixels;
        }
    view.topLeft = surface.attributeAt(0, 0);
    view.bottomRight = surface.attributeAt(639, 479);
    return view;
}

Rgb6 grey(std::uint8_t g) { return {g, g, g}; }

const Rgb6 gradient[15] = {{47, 0, 0},  {35, 4, 4},   {24, 9, 9},   {16, 14, 14}, {9, 18, 18},
                           {5, 22, 22}, {2, 27, 27},  {1, 32, 32},  {2, 36, 36},  {5, 40, 40},
                           {9, 45, 45}, {16, 50, 50}, {24, 54, 54}, {35, 58, 58}, {47, 63, 63}};

class WholeIntro : public ::testing::Test {
protected:
    void SetUp() override {
        const char* data = std::getenv("ZARIZUDA_DATA_DIR");
        if (data == nullptr || !fs::exists(fs::path(data) / "obli.fnt")) GTEST_SKIP() << "no built data";
        for (const char* name : {"obli.fnt", "mermer.bsv"}) fs::copy_file(fs::path(data) / name, dir / name);
        std::vector<unsigned char> settings(100, 0);
        const float value = 500.0f;  // 100 stars and 100 dots
        std::memcpy(&settings[96], &value, 4);
        dir.write("ruk.set", settings);
    }

    // Runs the intro to its hand-off and returns what it wrote on standard output.
    std::string runIntro(VirtualPlatform& platform, const std::vector<std::string>& arguments) {
        const CurrentDirectory inside(dir.path());
        const std::string out = (dir / "stdout").string();
        const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int saved = ::dup(STDOUT_FILENO);
        ::dup2(file, STDOUT_FILENO);
        status = runIntroProgram(platform, arguments, HandOffMode::Report);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ::close(file);
        const auto bytes = dir.read("stdout");
        return {bytes.begin(), bytes.end()};
    }

    TemporaryDirectory dir;
    int status = -1;
};

}  // namespace

TEST_F(WholeIntro, RunsThePhasesInOrderWithTheTuneAndHandsOff) {
    VirtualPlatform platform({.startHundredths = 10 * 360000 + 1234,
                              .keyTicks = {starSceneKey, orbitSceneKey},
                              .keepSamples = true});
    std::map<std::int64_t, TickView> views;
    platform.setTickObserver(
        [&](std::int64_t tick, const DisplaySurface& surface) { views[tick] = viewOf(surface); });

    const std::string output = runIntro(platform, {"-warp", "two words"});
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output, "hand-off: ./ruk -warp two words\n");

    // The star scene, in its five colours, up to the first key.
    const TickView& stars = views.at(200);
    EXPECT_EQ(stars.palette[6], grey(63));
    EXPECT_EQ(stars.palette[7], grey(48));
    EXPECT_EQ(stars.palette[8], grey(32));
    EXPECT_EQ(stars.palette[9], (Rgb6{0, 50, 63}));
    EXPECT_EQ(stars.palette[12], (Rgb6{0, 63, 50}));
    EXPECT_GT(stars.starPixels, 20);

    // The orbit scene: the picture in the gradient on black, dots beside it.
    const TickView& orbit = views.at(starSceneKey + 100);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(orbit.palette[static_cast<std::size_t>(i)], gradient[i]) << i;
    EXPECT_EQ(orbit.palette[15], grey(0));
    EXPECT_GT(orbit.dotPixels, 10);
    EXPECT_EQ(orbit.starPixels, 0);

    // The wipes: dark red from the top, then black; the palette stays as the gradient left it.
    const std::int64_t wipes = orbitSceneKey + 1;
    EXPECT_EQ(views.at(wipes + 60).topLeft, 0);
    EXPECT_NE(views.at(wipes + 5).bottomRight, 0);
    EXPECT_EQ(views.at(wipes + 125).bottomRight, 0);
    EXPECT_EQ(views.at(wipes + 185).topLeft, 15);
    const auto last = views.rbegin();
    EXPECT_EQ(last->second.topLeft, 15);
    EXPECT_EQ(last->second.bottomRight, 15);
    EXPECT_EQ(last->second.palette[0], gradient[0]);
    EXPECT_LE(last->first, wipes + 250);

    // The tune: no silence longer than a closing rest while the scenes run, and silence once
    // the phrase in progress at the suspension has played out.
    const auto& samples = platform.samples();
    const auto sampleAtTick = [&](std::int64_t tick) {
        return static_cast<std::size_t>(tick * platform.sampleRate() / 60);
    };
    std::size_t longestSilence = 0;
    std::size_t silence = 0;
    for (std::size_t i = sampleAtTick(5); i < sampleAtTick(orbitSceneKey); ++i) {
        silence = std::abs(samples[i]) < 500 ? silence + 1 : 0;
        longestSilence = std::max(longestSilence, silence);
    }
    EXPECT_LT(longestSilence, static_cast<std::size_t>(0.25 * platform.sampleRate()));
    std::size_t lastSound = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) >= 500) lastSound = i;
    EXPECT_GT(lastSound, sampleAtTick(orbitSceneKey));
    EXPECT_LT(lastSound, sampleAtTick(orbitSceneKey + 2 * 108));
}

namespace {

// A platform on which SIGTERM comes while the intro shuts down, after the game was checked: as the
// SDL platform does, it keeps the signal's status, and its next service ends the program.
class SignalledDuringShutDown : public VirtualPlatform {
public:
    SignalledDuringShutDown(VirtualPlatformOptions options, bool signalComes)
        : VirtualPlatform(std::move(options)), signalComes_(signalComes) {}
    void restoreDisplay() override {
        VirtualPlatform::restoreDisplay();
        if (signalComes_) pending_ = 128 + SIGTERM;
    }
    int signalledExitStatus() override { return pending_; }
    void service(DisplaySurface& surface) override {
        if (pending_ != 0) throw ProgramInterrupted{pending_};
        VirtualPlatform::service(surface);
    }

private:
    bool signalComes_;
    int pending_ = 0;
};

}  // namespace

TEST_F(WholeIntro, ASignalDuringTheShutDownBeforeTheExecStartsNoGame) {
    dir.write("ruk", std::string("#!/bin/sh\necho started > record.txt\n"));
    ASSERT_EQ(::chmod((dir / "ruk").c_str(), 0755), 0);
    for (const bool signalComes : {false, true}) {
        fs::remove(dir / "record.txt");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::chdir(dir.path().c_str()) != 0) ::_exit(99);
            SignalledDuringShutDown platform({.keyTicks = {starSceneKey, orbitSceneKey}}, signalComes);
            ::_exit(runIntroProgram(platform, {}, HandOffMode::Exec));
        }
        int ending = 0;
        ASSERT_EQ(::waitpid(child, &ending, 0), child);
        ASSERT_TRUE(WIFEXITED(ending));
        if (signalComes) {
            EXPECT_EQ(WEXITSTATUS(ending), 128 + SIGTERM);
            EXPECT_FALSE(fs::exists(dir / "record.txt")) << "the game was started after the signal";
        } else {
            EXPECT_EQ(WEXITSTATUS(ending), 0);
            EXPECT_TRUE(fs::exists(dir / "record.txt")) << "without a signal the game runs";
        }
    }
}
