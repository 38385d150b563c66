#pragma once
// The console side of the error stop: whether both standard input and output are a terminal,
// and the terminal mode in which a single key is read without echo.

#include <chrono>
#include <optional>

#include <termios.h>

bool consoleIsTerminal();

// Puts the terminal on standard input into non-canonical, no-echo mode for its lifetime (again
// after each SIGCONT, as a stop may have let the shell change it), and puts the previous mode
// back when it ends, also when a signal unwinds the wait.
class RawTerminalMode {
public:
    RawTerminalMode();
    ~RawTerminalMode();
    RawTerminalMode(const RawTerminalMode&) = delete;
    RawTerminalMode& operator=(const RawTerminalMode&) = delete;

private:
    std::optional<termios> previous_;
};

// Throws away bytes typed on the console that nobody has read.
void discardConsoleInput();
// Waits up to `timeout` for standard input to become readable; false on timeout or a signal.
bool waitForConsoleInput(std::chrono::milliseconds timeout);
