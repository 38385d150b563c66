#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "display/display_surface.h"
#include "numeric/check_flag.h"
#include "numeric/error_stop.h"
#include "platform/posix/console.h"
#include "platform/posix/interrupt_signals.h"
#include "platform/posix/resource_shortage.h"
#include "platform/posix/retrace_clock.h"
#include "platform/posix/time_of_day.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/sdl_audio_device.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_window.h"

namespace {

constexpr auto promptPause = std::chrono::milliseconds(300);
constexpr auto consolePollInterval = std::chrono::milliseconds(16);

bool environmentHas(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Without a display server SDL would go looking for the console's framebuffer; a person who
// wants that names the driver.
bool displayReachable() {
    return environmentHas("SDL_VIDEODRIVER") || environmentHas("DISPLAY") ||
           environmentHas("WAYLAND_DISPLAY");
}

// The drivers that show a window on a display server. When SDL cannot reach the server it goes on
// to drivers that nobody sees (offscreen, dummy): the intro would then run invisibly, waiting for a
// key that cannot be pressed. Those are used only when SDL_VIDEODRIVER names them.
bool showsAWindow(const char* driver) {
    if (driver == nullptr) return false;
    const std::string_view name(driver);
    return name == "x11" || name == "wayland";
}

// Closes SDL's connections to the display server, unless one of them broke.
void quitVideo() {
    onTheDisplay([] { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); });
}

bool driverNamed(const char* name) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && std::string_view(driver) == name;
}

// The display servers that SDL tried: the one SDL_VIDEODRIVER names, or those whose variable
// names one.
bool x11Tried() {
    return driverNamed("x11") || (!environmentHas("SDL_VIDEODRIVER") && environmentHas("DISPLAY"));
}
bool waylandTried() {
    return driverNamed("wayland") ||
           (!environmentHas("SDL_VIDEODRIVER") && environmentHas("WAYLAND_DISPLAY"));
}

// What to set: the variables of the servers that were tried.
std::string advice() {
    const bool wayland = waylandTried();
    const char* names = wayland && x11Tried() ? "DISPLAY or WAYLAND_DISPLAY"
                        : wayland             ? "WAYLAND_DISPLAY"
                                              : "DISPLAY";
    return std::string("set ") + names + ", or SDL_VIDEODRIVER";
}

DisplayUnavailable unopened(const std::string& what) {
    return DisplayUnavailable("No display (" + what + "): " + advice(),
                              unopenedDisplayCause(x11Tried(), waylandTried()));
}

std::string unreachableDisplay() {
    std::string named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (environmentHas(name))
            named += (named.empty() ? "" : " and ") + std::string(name) + "=" + std::getenv(name);
    return named + " cannot be opened";
}

// Something done at most once a retrace tick: the tick it was last done on.
class OncePerTick {
public:
    bool doneOn(std::uint64_t tick) const { return tick == last_; }
    void markDone(std::uint64_t tick) { last_ = tick; }

private:
    std::uint64_t last_ = ~std::uint64_t{0};  // not done yet
};

}  // namespace

struct SdlPlatform::State {
    std::atomic<bool>* checkFlag = nullptr;
    InterruptSignals signals;
    RetraceClock clock;
    SdlWindow window;
    SdlAudioDevice sound;
    KeyboardBuffer keys;
    DisplaySurface* lastSurface = nullptr;  // the one the window opened on shows, for the prompt
    bool videoInitialised = false;
    bool closeRequested = false;
    bool atPrompt = false;       // the error stop's prompt: a lost display answers it, as closing does
    std::uint64_t seenTick = 0;  // the tick the last retrace wait returned on
    OncePerTick refreshed;       // the window
    OncePerTick pumped;          // SDL's events fetched

    void raiseCheckFlag() { ::raiseCheckFlag(checkFlag); }
    void throwIfInterrupted() const {
        if (const int status = signals.pendingExitStatus(); status != 0) throw ProgramInterrupted{status};
        // A lost display is reported even when SDL answered it with a request to quit.
        if (const char* failure = displayFailure()) {
            if (atPrompt) throw ProgramInterrupted{0};
            throw DisplayUnavailable(failure, displayFailureCause());
        }
        if (closeRequested) throw ProgramInterrupted{0};
    }
    void refresh(DisplaySurface& surface, std::uint64_t tick) {
        window.refresh(surface);
        refreshed.markDone(tick);
    }
    void pumpEvents();
    // Window events are fetched once a retrace tick, the first time the poll comes after it
    // begins: a key pressed during a frame is seen as the next one begins. With the clock
    // stopped they are fetched at every call.
    void pumpEventsOncePerTick() {
        const std::uint64_t tick = clock.serial();
        if (pumped.doneOn(tick) && clock.running()) return;
        pumped.markDone(tick);
        pumpEvents();
    }
    void handleWindowEvent(std::uint8_t what);
    void handleKeyDown(const SDL_KeyboardEvent& key);
};

void SdlPlatform::State::pumpEvents() {
    if (!window.isOpen()) return;
    SDL_Event event;
    const auto nextEvent = [&] {
        int got = 0;
        return onTheDisplay([&] { got = SDL_PollEvent(&event); }) && got == 1;
    };
    while (nextEvent()) {
        switch (event.type) {
            case SDL_QUIT: closeRequested = true; break;
            case SDL_WINDOWEVENT: handleWindowEvent(event.window.event); break;
            case SDL_KEYDOWN: handleKeyDown(event.key); break;
            default: break;
        }
    }
    noteCompositorLoss();
    if (closeRequested || displayFailure() != nullptr) raiseCheckFlag();
}

void SdlPlatform::State::handleWindowEvent(std::uint8_t what) {
    switch (what) {
        case SDL_WINDOWEVENT_CLOSE: closeRequested = true; break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            window.invalidate();  // the contents were lost or rescaled: show them again
            break;
        default: break;
    }
}

void SdlPlatform::State::handleKeyDown(const SDL_KeyboardEvent& key) {
    switch (classifyKeyDown(key.keysym.sym, key.keysym.mod)) {
        case KeyAction::Keystroke: keys.push(keystrokeName(key.keysym.sym)); break;
        case KeyAction::ToggleFullscreen:
            if (key.repeat == 0) window.toggleFullscreen();
            break;
        case KeyAction::Ignore: break;
    }
}

SdlPlatform::SdlPlatform() : state_(std::make_unique<State>()) {
    // Signals are ours (see InterruptSignals). Our own clock paces the frames: the window's
    // pixels are presented without waiting for the display's vsync.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

SdlPlatform::~SdlPlatform() {
    restoreDisplay();
    // The window of a lost display is never closed (see restoreDisplay): the program is ending.
    if (displayFailure() != nullptr) static_cast<void>(state_.release());
}

void SdlPlatform::connect(std::atomic<bool>& checkFlag) {
    state_->checkFlag = &checkFlag;
    state_->signals.connect(&checkFlag);
}

void SdlPlatform::openDisplay(DisplaySurface& surface) {
    // A shortage's report names the limit that stood in the way.
    withCause([&] { openDisplayWindow(surface); },
              [](const std::string& message) { return shortageCause(message, "cannot open the display"); });
}

void SdlPlatform::openDisplayWindow(DisplaySurface& surface) {
    State& s = *state_;
    if (!displayReachable()) throw DisplayUnavailable("No display: set DISPLAY, or SDL_VIDEODRIVER");
    if (!s.videoInitialised) {
        // Xlib does not survive an allocation that fails while it connects (it faults), so the
        // room for the display and for the sound's thread after it is made sure of first.
        if (!addressSpaceHasRoomFor(StepNeedingRoom::TheDisplay)) stopWithError(errors::outOfMemory);
        noteDisplayLoss();
        int started = -1;
        if (!onTheDisplay([&] { started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }))
            throw DisplayUnavailable(displayFailure(), displayFailureCause());
        if (started != 0) {
            const std::string failure = SDL_GetError();
            stopIfShortOfResources(failure);
            throw unopened(failure);
        }
        s.videoInitialised = true;
        if (!environmentHas("SDL_VIDEODRIVER") && !showsAWindow(SDL_GetCurrentVideoDriver())) {
            quitVideo();
            s.videoInitialised = false;
            // The display server was there to be reached: short of descriptors or of memory
            // for its connection, SDL went on to a driver that shows nothing.
            stopIfShortOfResources("");
            throw unopened(unreachableDisplay());
        }
    }
    try {
        s.window.open();
    } catch (...) {
        quitVideo();
        s.videoInitialised = false;
        throw;
    }
    keepRunningAfterDisplayLoss(s.window.sdlWindow());
    s.clock.start(s.checkFlag);
    s.lastSurface = &surface;
    s.refresh(surface, s.clock.serial());
}

bool SdlPlatform::waitForRetrace(DisplaySurface& surface) {
    State& s = *state_;
    s.clock.start(s.checkFlag);
    if (s.clock.waitForTick(s.seenTick) != RetraceClock::Wait::Tick) return false;
    if (!s.refreshed.doneOn(s.seenTick)) s.refresh(surface, s.seenTick);
    return true;
}

void SdlPlatform::service(DisplaySurface& surface) {
    State& s = *state_;
    s.throwIfInterrupted();
    s.pumpEventsOncePerTick();
    s.throwIfInterrupted();
    if (!s.window.isOpen()) return;
    const std::uint64_t tick = s.clock.serial();
    if (!s.refreshed.doneOn(tick)) s.refresh(surface, tick);
}

std::string SdlPlatform::pollKey() {
    state_->pumpEventsOncePerTick();
    return state_->keys.pop();
}

TimeOfDay SdlPlatform::timeOfDay() { return localTimeOfDay(); }

double SdlPlatform::steadySeconds() { return monotonicSeconds(); }

void SdlPlatform::startSound(SoundOutput& output) {
    withCause(
        [&] { state_->sound.start(output); },
        [](const std::string& message) { return shortageCause(message, "cannot start the sound", true); });
}

void SdlPlatform::waitForSoundProgress() { state_->sound.waitForProgress(); }

void SdlPlatform::stopSound() { state_->sound.stop(); }

bool SdlPlatform::consoleIsInteractive() { return consoleIsTerminal(); }

int SdlPlatform::signalledExitStatus() { return state_->signals.pendingExitStatus(); }

void SdlPlatform::waitForAnyKey() {
    State& s = *state_;
    const auto serviceWindow = [&] {
        if (s.lastSurface != nullptr)
            service(*s.lastSurface);
        else
            s.throwIfInterrupted();
    };
    // Keys are neither echoed nor collected into lines from the start, the pause included.
    RawTerminalMode raw;
    s.atPrompt = true;
    // A short pause first, so that the key that was being held when the stop came is not taken
    // for the answer.
    const auto pauseEnd = std::chrono::steady_clock::now() + promptPause;
    while (std::chrono::steady_clock::now() < pauseEnd) {
        serviceWindow();
        std::this_thread::sleep_for(consolePollInterval);
    }
    discardConsoleInput();
    s.pumpEvents();
    s.keys.clear();
    while (!waitForConsoleInput(consolePollInterval)) {
        serviceWindow();
        if (!s.keys.empty()) break;
    }
    discardConsoleInput();
    s.pumpEvents();
    s.keys.clear();
}

void SdlPlatform::restoreDisplay() {
    State& s = *state_;
    s.sound.stop();
    s.clock.stop();
    // A lost display is left as it is, and no game follows: SDL would wait for the server's
    // answer to closing the window forever, and Xlib exit when SDL's other connection is closed.
    if (displayFailure() != nullptr) {
        s.signals.restore();
        s.lastSurface = nullptr;
        return;
    }
    s.window.close();
    if (s.videoInitialised) {
        quitVideo();
        s.videoInitialised = false;
    }
    // Nothing of SDL's may stay open across the exec of the game; SDL's audio, while an opening of
    // the device is still inside it, is left to the exec or the exit.
    if (!s.sound.stillOpening()) onTheDisplay([] { SDL_Quit(); });
    s.signals.restore();
    s.lastSurface = nullptr;
}
