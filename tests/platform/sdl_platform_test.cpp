// The SDL platform without a screen: SDL's dummy video driver makes a window that is never
// shown, which is enough for the clock, the signals and the sound.

#include "platform/sdl/sdl_platform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "display/display_surface.h"
#include "music/note_queue.h"
#include "music/sound_output.h"

namespace {

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    using Setting = std::pair<std::string, std::optional<std::string>>;
    ScopedEnvironment(std::initializer_list<Setting> settings) {
        for (const auto& [name, value] : settings) {
            const char* old = std::getenv(name.c_str());
            previous_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
            apply(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : previous_) apply(name, value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> previous_;
};

TEST(SdlPlatform, WithoutAnyDisplayOpeningSaysWhatToSet) {
    ScopedEnvironment noDisplay{
        {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
    SdlPlatform platform;
    DisplaySurface surface;
    try {
        platform.openDisplay(surface);
        FAIL() << "a display was opened";
    } catch (const DisplayUnavailable& unavailable) {
        EXPECT_NE(std::string(unavailable.what()).find("DISPLAY"), std::string::npos) << unavailable.what();
    }
}

TEST(SdlPlatform, AVideoDriverThatCannotStartIsNoDisplay) {
    ScopedEnvironment badDriver{{"SDL_VIDEODRIVER", "no-such-driver"}};
    SdlPlatform platform;
    DisplaySurface surface;
    EXPECT_THROW(platform.openDisplay(surface), DisplayUnavailable);
}

// A platform with the dummy video driver, connected to a check flag like the runtime's.
class DummyDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        surface.open();
        platform.connect(checkFlag);
        platform.openDisplay(surface);
    }

    ScopedEnvironment environment{{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    std::atomic<bool> checkFlag{false};
    DisplaySurface surface;
    SdlPlatform platform;
};

TEST_F(DummyDisplay, TheRetraceClockRaisesTheCheckFlag) {
    checkFlag.store(false);
    // The first wait may end on a tick from before the flag was cleared; the second ends on one
    // that began after the first returned.
    ASSERT_TRUE(platform.waitForRetrace(surface));
    ASSERT_TRUE(platform.waitForRetrace(surface));
    EXPECT_TRUE(checkFlag.load());
    EXPECT_NO_THROW(platform.service(surface));
    EXPECT_EQ(platform.pollKey(), "");
}

struct SignalCase {
    int signal;
    int exitStatus;
};

class DummyDisplaySignal : public DummyDisplay, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(DummyDisplaySignal, ASignalEndsTheProgramAtTheNextService) {
    const auto [signal, exitStatus] = GetParam();
    checkFlag.store(false);
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_TRUE(checkFlag.load()) << "the handler did not ask for a service";
    try {
        platform.service(surface);
        FAIL() << "the signal was not acted on";
    } catch (const ProgramInterrupted& interrupted) {
        EXPECT_EQ(interrupted.exitStatus, exitStatus);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, DummyDisplaySignal,
                         ::testing::Values(SignalCase{SIGINT, 130}, SignalCase{SIGTERM, 143}));

TEST(SdlPlatformSignals, RestoringTheDisplayPutsThePreviousHandlersBack) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    SdlPlatform platform;
    struct sigaction current {};
    sigaction(SIGTERM, nullptr, &current);
    EXPECT_NE(current.sa_handler, before.sa_handler);
    platform.restoreDisplay();
    sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, before.sa_handler);
    platform.restoreDisplay();  // a second time changes nothing
    sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, before.sa_handler);
}

struct AudioCase {
    const char* driver;  // "dummy" opens a device; an unknown one leaves only the silent clock
};

class SdlSoundOutput : public ::testing::TestWithParam<AudioCase> {
protected:
    std::atomic<bool> checkFlag{false};
    NoteQueue queue;
    SoundOutput output{queue, checkFlag};
};

TEST_P(SdlSoundOutput, TheOutputTicksThroughItsEntriesAndStopsByItself) {
    ScopedEnvironment audio{{"SDL_AUDIODRIVER", GetParam().driver}, {"SDL_VIDEODRIVER", "dummy"}};
    SdlPlatform platform;
    platform.connect(checkFlag);
    platform.startSound(output);
    output.arm();
    ASSERT_TRUE(queue.tryPush(NoteEntry{EntryKind::Tone, 3, 440}));
    ASSERT_TRUE(queue.tryPush(NoteEntry{EntryKind::Gap, 3, 0}));
    output.start();
    // The low-queue event of the last note; each wait lasts at most one block or a short guard.
    for (int i = 0; i < 400 && output.running(); ++i) platform.waitForSoundProgress();
    EXPECT_FALSE(output.running()) << "the output never played its entries";
    EXPECT_TRUE(output.takeLowQueueEvent());
    EXPECT_TRUE(checkFlag.load());
    platform.stopSound();
    platform.stopSound();
}

INSTANTIATE_TEST_SUITE_P(Drivers, SdlSoundOutput,
                         ::testing::Values(AudioCase{"dummy"}, AudioCase{"no-such-driver"}),
                         [](const auto& test) {
                             return std::string(test.param.driver) == "dummy" ? "Device" : "SilentClock";
                         });

}  // namespace
