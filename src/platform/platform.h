#pragma once
// Everything outside the system: the window, the retrace clock, the keyboard, the time of day,
// the sound device and the console. SdlPlatform serves people; VirtualPlatform serves tests and
// the capture tool with a virtual clock, scripted keys and captured frames and sound.

#include <atomic>
#include <stdexcept>
#include <string>

#include "numeric/numeric_conventions.h"

class DisplaySurface;
class SoundOutput;

// Thrown by openDisplay when no display can be opened; the message says what to do.
struct DisplayUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown from a platform when the user ends the program early (closed window, SIGINT, SIGTERM).
struct ProgramInterrupted {
    int exitStatus;
};

class Platform {
public:
    virtual ~Platform() = default;

    // The runtime's check flag: the platform raises it whenever pollEvents should call service().
    virtual void connect(std::atomic<bool>& checkFlag) = 0;

    // Step 2: show the surface from now on.
    virtual void openDisplay(const DisplaySurface& surface) = 0;
    // Blocks until a retrace tick has begun since the last call, or until wake() is called.
    // Returns true when a tick has begun. The surface as it stands when a tick begins is shown.
    virtual bool waitForRetrace(const DisplaySurface& surface) = 0;
    // Thread-safe: ends a waitForRetrace early (the sound output calls it on its event).
    virtual void wake() = 0;
    // Called by pollEvents when the check flag was raised: a due refresh, window events.
    // May throw ProgramInterrupted.
    virtual void service(const DisplaySurface& surface) = 0;
    // "" or one removed keystroke; never waits, never echoes.
    virtual std::string pollKey() = 0;

    virtual TimeOfDay timeOfDay() = 0;
    // A clock that does not wrap at midnight, in seconds.
    virtual double steadySeconds() = 0;

    // Runs the sound output from now on: its ticks are driven by the sample clock of the device,
    // or by a silent clock when there is none.
    virtual void startSound(SoundOutput& output) = 0;
    // Sleeps until the sound output may have taken an entry from a full queue.
    virtual void waitForSoundProgress() = 0;
    // Stops driving the sound output; afterwards it is silent and no longer ticks.
    virtual void stopSound() = 0;

    // Standard input and output are both terminals.
    virtual bool consoleIsInteractive() = 0;
    // Answers "Hit any key to return to system": a key on the console or in the window.
    virtual void waitForAnyKey() = 0;
    // Returns the display to its state at start: window closed, video and audio shut down.
    virtual void restoreDisplay() = 0;
};
