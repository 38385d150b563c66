#include "platform/sdl/display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numeric/error_stop.h"

namespace {

// Set from Xlib's handlers, on whichever thread made the call that found the failure.
std::atomic<const char*> failure{nullptr};

// The connection cannot be read or written any more.
int connectionLost(Display*) {
    failure.store(errors::pathFileAccess.data());
    return 0;
}

// Instead of exit(): the display is marked as failed, and Xlib returns from every later call.
void goOn(Display*, void*) {}

// A request the server refused: a display operation on something that is not there.
int requestRefused(Display*, XErrorEvent*) {
    const char* none = nullptr;
    failure.compare_exchange_strong(none, errors::illegalFunctionCall.data());
    return 0;
}

}  // namespace

void noteDisplayLoss() {
    XSetIOErrorHandler(connectionLost);
    XSetErrorHandler(requestRefused);
}

void keepRunningAfterDisplayLoss(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr)
        XSetIOErrorExitHandler(info.info.x11.display, goOn, nullptr);
}

const char* displayFailure() { return failure.load(); }

void explainUnopenedDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') return;
    errno = 0;
    Display* display = XOpenDisplay(name);
    const int reason = errno;
    if (display != nullptr) {
        XCloseDisplay(display);
        std::fprintf(stderr, "zarizuda: the X server of DISPLAY=%s took a connection only when asked again\n",
                     name);
    } else if (reason != 0) {
        std::fprintf(stderr, "zarizuda: cannot connect to the X server of DISPLAY=%s: %s\n", name,
                     std::strerror(reason));
    } else {
        std::fprintf(stderr, "zarizuda: the X server of DISPLAY=%s refused the connection\n", name);
    }
}
