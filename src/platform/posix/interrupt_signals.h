#pragma once
// SIGINT and SIGTERM end the intro cleanly: the handler only records the signal and raises the
// runtime's check flag; the next service of the platform then throws ProgramInterrupted, so the
// display, the sound and the terminal are put back on the way out.

#include <atomic>

class InterruptSignals {
public:
    InterruptSignals();   // installs the handlers
    ~InterruptSignals();  // puts the previous handlers back
    InterruptSignals(const InterruptSignals&) = delete;
    InterruptSignals& operator=(const InterruptSignals&) = delete;

    // The flag the handler raises, besides recording the signal.
    void connect(std::atomic<bool>* checkFlag);
    void restore();
    // 0, or the exit status that the recorded signal asks for (128 + its number).
    int pendingExitStatus() const;

private:
    bool owner_ = false;  // this one installed the handlers (one owner per process)
};
