#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the intro within a second, from whatever it is doing;
// one it was started with ignored stays ignored. The handler records the signal, raises the
// runtime's check flag and arms a deadline: the next service of the platform throws
// ProgramInterrupted, so the display, the sound and the terminal are put back on the way out. A
// step that never reaches a poll (blocked in the kernel, or running long) is cut short at the
// deadline: the terminal settings saved when the handlers were installed are put back and the
// process ends itself with 128 + the signal's number.

#include <atomic>

class InterruptSignals {
public:
    InterruptSignals();   // saves the terminal settings and installs the handlers
    ~InterruptSignals();  // puts the previous handlers back
    InterruptSignals(const InterruptSignals&) = delete;
    InterruptSignals& operator=(const InterruptSignals&) = delete;

    // The flag the handler raises, besides recording the signal.
    void connect(std::atomic<bool>* checkFlag);
    // Puts the previous handlers back and disarms the deadline.
    void restore();
    // 0, or the exit status that the recorded signal asks for (128 + its number).
    int pendingExitStatus() const;

private:
    bool owner_ = false;  // this one installed the handlers (one owner per process)
};
