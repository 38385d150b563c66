#include "platform/sdl/report_box.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool setAndNotEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The box's process holds none of the intro's streams: a reader of its output sees the end
// when the intro ends, not when the player closes the box.
void leaveTheStreams() {
    const int nothing = ::open("/dev/null", O_RDWR);
    if (nothing < 0) return;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(nothing, fd);
    if (nothing > STDERR_FILENO) ::close(nothing);
}

}  // namespace

bool reportBoxWanted() {
    return !setAndNotEmpty(noMessageBoxSetting) && ::isatty(STDOUT_FILENO) == 0 &&
           (setAndNotEmpty("DISPLAY") || setAndNotEmpty("WAYLAND_DISPLAY"));
}

void showReportBox(const std::string& report, const std::string& cause) {
    const std::string text = cause.empty() ? report : report + "\n\n" + cause;
    const pid_t first = ::fork();
    if (first != 0) {
        // The first child ends at once; its own child, the box, belongs to init from then on.
        if (first > 0) {
            int status = 0;
            while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {}
        }
        return;
    }
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    leaveTheStreams();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Ruk", text.c_str(), nullptr);
    ::_exit(0);
}
