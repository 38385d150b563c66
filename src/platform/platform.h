#pragma once
// Everything outside the system, by role: the display with its retrace clock, the keyboard, the
// clocks, the sound device and the console. The driver receives a Platform; the scenes see only
// its clocks, the one role they use. SdlPlatform serves people, VirtualPlatform serves tests and
// the capture tool with a virtual clock, scripted keys and captured frames and sound.

#include <atomic>
#include <optional>
#include <string>
#include <utility>

#include "numeric/error_stop.h"
#include "numeric/numeric_conventions.h"
#include "numeric/program_stop.h"

class DisplaySurface;
class SoundOutput;

// Thrown by openDisplay when no display can be opened, and when the display is lost; the message
// says what to do, or what the report says, and the cause (when there is one) what happened, for
// the line beside the report that every cause is written as.
struct DisplayUnavailable : ProgramStop {
    explicit DisplayUnavailable(const std::string& message, std::optional<StopCause> why = {})
        : ProgramStop(message), cause(std::move(why)) {}
    std::optional<StopCause> cause;
};

// Thrown from a platform when the user ends the program early (closed window, SIGINT, SIGTERM, SIGHUP).
struct ProgramInterrupted : ProgramStop {
    explicit ProgramInterrupted(int status) : ProgramStop("interrupted"), exitStatus(status) {}
    int exitStatus;
};

class PlatformClock {
public:
    virtual ~PlatformClock() = default;
    virtual TimeOfDay timeOfDay() = 0;
    // A clock that does not wrap at midnight, in seconds.
    virtual double steadySeconds() = 0;
};

// The scenes are given only the clocks; the driver and its runtime use the rest.
class Platform : public PlatformClock {
public:
    // The driver's check flag: any role raises it whenever the event poll should call service()
    // (a due refresh, a window event, a signal, the sound output's event).
    virtual void connect(std::atomic<bool>& checkFlag) = 0;

    // The display: the window that shows the surface, and the 60 Hz retrace clock that paces it.
    // The surface is passed in non-const because presenting it takes its change record.

    // Step 2: show the surface from now on.
    virtual void openDisplay(DisplaySurface& surface) = 0;
    // Blocks until a retrace tick has begun since the last call, or until a signal comes.
    // Returns true when a tick has begun. The surface as it stands when a tick begins is shown.
    // What the sound output or the window tells in between waits for the poll after the tick.
    virtual bool waitForRetrace(DisplaySurface& surface) = 0;
    // Called by the event poll when the check flag was raised: a due refresh, window events.
    // May throw ProgramInterrupted.
    virtual void service(DisplaySurface& surface) = 0;
    // Returns the display to its state at start: window closed, video and audio shut down.
    virtual void restoreDisplay() = 0;

    // The keyboard: "" or one removed keystroke; never waits, never echoes.
    virtual std::string pollKey() = 0;

    // The sound. Runs the sound output from now on: its ticks are driven by the sample clock of
    // the device, or by a silent clock when there is none.
    virtual void startSound(SoundOutput& output) = 0;
    // Sleeps until the sound output may have taken an entry from a full queue.
    virtual void waitForSoundProgress() = 0;
    // Stops driving the sound output; afterwards it is silent and no longer ticks.
    virtual void stopSound() = 0;

    // The console, for the error report's prompt. Standard input and output are both terminals.
    virtual bool consoleIsInteractive() = 0;
    // Answers "Hit any key to return to system": a key on the console or in the window.
    virtual void waitForAnyKey() = 0;
    // 0, or the exit status (128 + its number) of a signal that came: the program then ends
    // with it, and a failure after it is not reported.
    virtual int signalledExitStatus() = 0;
};
