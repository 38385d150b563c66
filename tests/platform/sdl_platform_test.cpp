// The SDL platform without a screen: SDL's dummy video driver makes a window that is never
// shown, which is enough for the clock, the signals and the sound.

#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// A key-down as SDL passes it on; `repeat` for the copies a held key sends.
bool pushKeyDown(SDL_Keycode key, std::uint16_t modifiers, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    return SDL_PushEvent(&event) == 1;
}

// Ticks until a key comes, at most ten: 1 when the first poll after the next tick has it.
int ticksUntilAKey(SdlPlatform& platform, DisplaySurface& surface) {
    for (int ticks = 1; ticks <= 10; ++ticks) {
        if (!platform.waitForRetrace(surface)) return 0;
        if (!platform.pollKey().empty()) return ticks;
    }
    return 0;
}

// Window events are fetched at every tick: a key pressed during a frame is seen as the next one
// begins. On a loaded machine a tick may now and then end before the poll after it comes.
TEST_F(DummyDisplay, AKeyIsSeenAtTheFirstPollAfterTheNextTick) {
    constexpr int presses = 20;
    int atTheNextTick = 0;
    for (int press = 0; press < presses; ++press) {
        ASSERT_TRUE(pushKeyDown(SDLK_a, KMOD_NONE)) << SDL_GetError();
        const int ticks = ticksUntilAKey(platform, surface);
        ASSERT_NE(ticks, 0) << "press " << press << " never came";
        atTheNextTick += ticks == 1;
    }
    EXPECT_GE(atTheNextTick, presses / 2) << "keys seen at the first tick after, of " << presses;
}

// The one window there is.
SDL_Window* onlyWindow() {
    for (Uint32 id = 1; id < 1000; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    return nullptr;
}

struct FullscreenCase {
    const char* name;
    std::vector<bool> presses;  // Alt+Enter key-downs: false for a press, true for a held key's repeat
    bool fullscreen;
};

class DummyDisplayFullscreen : public DummyDisplay, public ::testing::WithParamInterface<FullscreenCase> {};

TEST_P(DummyDisplayFullscreen, AltEnterTogglesOncePerPress) {
    const FullscreenCase& c = GetParam();
    SDL_Window* window = onlyWindow();
    ASSERT_NE(window, nullptr);
    for (const bool repeat : c.presses) ASSERT_TRUE(pushKeyDown(SDLK_RETURN, KMOD_LALT, repeat));
    ASSERT_TRUE(pushKeyDown(SDLK_a, KMOD_NONE));  // the end of the presses
    ASSERT_NE(ticksUntilAKey(platform, surface), 0);
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    EXPECT_EQ(fullscreen, c.fullscreen) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Presses, DummyDisplayFullscreen,
    ::testing::Values(FullscreenCase{"OnePress", {false}, true},
                      FullscreenCase{"OnePressHeld", {false, true, true, true}, true},
                      FullscreenCase{"TwoPressesTheFirstHeld", {false, true, true, false}, false},
                      FullscreenCase{"TwoPressesHeld", {false, true, false, true, true}, false}),
    [](const auto& test) { return std::string(test.param.name); });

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
