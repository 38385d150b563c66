#include "platform/posix/console.h"

#include <csignal>

#include <poll.h>
#include <unistd.h>

bool consoleIsTerminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

namespace {

// The mode in force while a RawTerminalMode lives. A stop (Ctrl+Z) hands the terminal to the
// shell, which puts its own mode in; on the continue the prompt's is put back.
termios rawMode{};
volatile std::sig_atomic_t rawModeInForce = 0;
struct sigaction previousContinue {};

// tcsetattr is async-signal-safe.
extern "C" void reapplyRawMode(int) {
    if (rawModeInForce != 0) tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
}

}  // namespace

RawTerminalMode::RawTerminalMode() {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    previous_ = mode;
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    rawMode = mode;
    rawModeInForce = 1;
    struct sigaction action {};
    action.sa_handler = reapplyRawMode;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &action, &previousContinue);
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

RawTerminalMode::~RawTerminalMode() {
    if (!previous_) return;
    rawModeInForce = 0;
    sigaction(SIGCONT, &previousContinue, nullptr);
    tcsetattr(STDIN_FILENO, TCSANOW, &*previous_);
}

void discardConsoleInput() { tcflush(STDIN_FILENO, TCIFLUSH); }

bool waitForConsoleInput(std::chrono::milliseconds timeout) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // A hang-up counts as input too.
    return poll(&input, 1, static_cast<int>(timeout.count())) > 0 &&
           (input.revents & (POLLIN | POLLHUP)) != 0;
}
