/*
 * Finds the display server's connection under an SDL window and keeps its descriptor. Only X11
 * also sets xDisplay_, through which eventsWaiting looks into Xlib's queue.
 */
#include "platform/sdl/display_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

// libwayland-client is loaded by SDL only when it runs on Wayland, so it is looked up, not linked.
int waylandDescriptor(void* display) {
    using GetFd = int (*)(void*);
    const auto getFd = reinterpret_cast<GetFd>(dlsym(RTLD_DEFAULT, "wl_display_get_fd"));
    return getFd != nullptr && display != nullptr ? getFd(display) : -1;
}

}  // namespace

void DisplayConnection::attach(SDL_Window* window) {
    // Clears the old connection first, so an early return below leaves the descriptor at -1.
    detach();
    SDL_SysWMinfo info;
    // SDL checks this version before it fills info, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) {
        xDisplay_ = info.info.x11.display;
        descriptor_ = ConnectionNumber(info.info.x11.display);
    } else if (info.subsystem == SDL_SYSWM_WAYLAND) {
        descriptor_ = waylandDescriptor(info.info.wl.display);
    }
}

void DisplayConnection::detach() {
    xDisplay_ = nullptr;
    descriptor_ = -1;
}

bool DisplayConnection::eventsWaiting() const {
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) return true;
    // QueuedAlready counts what Xlib has already read, without touching the connection.
    return xDisplay_ != nullptr && XEventsQueued(static_cast<Display*>(xDisplay_), QueuedAlready) > 0;
}
