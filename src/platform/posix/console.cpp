/*
 * Reads the console through terminal settings and poll: RawTerminalMode saves the settings it
 * changes, and its destructor puts them back.
 */
#include "platform/posix/console.h"

#include <poll.h>
#include <unistd.h>

bool consoleIsTerminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

RawTerminalMode::RawTerminalMode() {
    termios mode{};
    // Without a terminal previous_ stays empty, and the destructor then changes nothing.
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    previous_ = mode;
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

RawTerminalMode::~RawTerminalMode() {
    if (previous_) tcsetattr(STDIN_FILENO, TCSANOW, &*previous_);
}

void discardConsoleInput() { tcflush(STDIN_FILENO, TCIFLUSH); }

bool waitForConsoleInput(std::chrono::milliseconds timeout) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // A hang-up counts as input too.
    return poll(&input, 1, static_cast<int>(timeout.count())) > 0 &&
           (input.revents & (POLLIN | POLLHUP)) != 0;
}
