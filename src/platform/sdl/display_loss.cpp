#include "platform/sdl/display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "numeric/error_stop.h"
#include "platform/posix/resource_shortage.h"

namespace {

// Set from Xlib's handlers, on whichever thread made the call that found the failure, and where
// events are fetched for Wayland's; each cause's words are written before its failure is stored.
// The handlers may not allocate: the words go into fixed buffers, and become a cause only when
// the platform reports the failure.
std::atomic<const char*> failure{nullptr};
std::atomic<bool> connectionBroken{false};
std::array<char, 256> lostCause{};
std::array<char, 384> refusedCause{};
std::atomic_flag refusalNoted = ATOMIC_FLAG_INIT;

thread_local std::jmp_buf* returnPoint = nullptr;

// SDL's connection to the Wayland compositor, once the window is open on it.
wl_display* compositor = nullptr;

const char* displayName(Display* display) {
    const char* name = display != nullptr ? XDisplayString(display) : nullptr;
    return name != nullptr ? name : "";
}

// The connection cannot be read or written any more: back to the call on the display, never into
// the library again.
int connectionLost(Display* display) {
    std::snprintf(lostCause.data(), lostCause.size(),
                  "the connection to the X server of DISPLAY=%s was lost (the server ended, or "
                  "another client closed the intro's connection)",
                  displayName(display));
    connectionBroken.store(true);
    failure.store(errors::pathFileAccess.data());
    if (returnPoint != nullptr) std::longjmp(*returnPoint, 1);
    return 0;
}

// Reached only by a call outside onTheDisplay, which has nowhere to go back to (there is none):
// instead of Xlib's exit with 1, the status of a failure.
void leaveTheLibrary(Display*, void*) { _exit(255); }

// A request the server refused: a display operation on something that is not there. Only the
// first is noted; looking up the error's text sends nothing to the server.
int requestRefused(Display* display, XErrorEvent* error) {
    if (refusalNoted.test_and_set()) return 0;
    std::array<char, 128> text{};
    XGetErrorText(display, error->error_code, text.data(), static_cast<int>(text.size()));
    std::snprintf(refusedCause.data(), refusedCause.size(),
                  "the X server of DISPLAY=%s refused a request of the intro (%s, request %d): "
                  "another client may have destroyed its window",
                  displayName(display), text.data(), static_cast<int>(error->request_code));
    const char* none = nullptr;
    failure.compare_exchange_strong(none, errors::illegalFunctionCall.data());
    return 0;
}

}  // namespace

std::jmp_buf* display_loss_detail::swapReturnPoint(std::jmp_buf* point) {
    std::jmp_buf* const previous = returnPoint;
    returnPoint = point;
    return previous;
}

void noteDisplayLoss() {
    XSetIOErrorHandler(connectionLost);
    XSetErrorHandler(requestRefused);
}

void keepRunningAfterDisplayLoss(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr)
        XSetIOErrorExitHandler(info.info.x11.display, leaveTheLibrary, nullptr);
    if (info.subsystem == SDL_SYSWM_WAYLAND) compositor = info.info.wl.display;
}

// libwayland keeps the first error of the connection, and every later call on it fails at once.
// SDL then sends SDL_QUIT, which is no request of the player's: what broke is the display.
void noteCompositorLoss() {
    if (compositor == nullptr || connectionBroken.load()) return;
    const int error = wl_display_get_error(compositor);
    if (error == 0) return;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const std::string_view message = error == EMFILE || error == ENFILE ? errors::tooManyFiles
                                     : error == ENOMEM                  ? errors::outOfMemory
                                                                        : errors::pathFileAccess;
    const std::string what = std::string("the connection to the Wayland compositor of WAYLAND_DISPLAY=") +
                             (name != nullptr ? name : "") + " broke";
    // Broken for want of descriptors or memory, it names the limit as any shortage does.
    const auto shortage = shortageCause(message, what);
    const std::string problem = shortage ? shortage->problem : what + ": " + std::strerror(error);
    std::snprintf(lostCause.data(), lostCause.size(), "%s", problem.c_str());
    connectionBroken.store(true);
    failure.store(message.data());
}

const char* displayFailure() { return failure.load(); }

std::optional<StopCause> displayFailureCause() {
    if (failure.load() == nullptr) return std::nullopt;
    return StopCause{"", connectionBroken.load() ? lostCause.data() : refusedCause.data(), ""};
}

bool displayConnectionLost() { return connectionBroken.load(); }

namespace {

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Why the X server of DISPLAY cannot be reached now; the server's own refusal, such as too many
// clients, libxcb writes itself.
std::string whyNoXServer() {
    const char* name = variable("DISPLAY");
    errno = 0;
    Display* display = XOpenDisplay(name);
    const int reason = errno;
    const std::string server = std::string("the X server of DISPLAY=") + name;
    if (display != nullptr) {
        XCloseDisplay(display);
        return server + " took a connection only when asked again";
    }
    if (reason != 0) return "cannot connect to " + server + ": " + std::strerror(reason);
    return server + " refused the connection";
}

// Why the Wayland compositor of WAYLAND_DISPLAY (a name in XDG_RUNTIME_DIR, or a path) cannot be
// reached now.
std::string whyNoCompositor() {
    const std::string name = variable("WAYLAND_DISPLAY");
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    std::string server = "the Wayland compositor of WAYLAND_DISPLAY=" + name;
    if (name.empty()) server = "the Wayland compositor (WAYLAND_DISPLAY is empty)";
    if (!name.starts_with("/")) {
        if (folder == nullptr || folder[0] == '\0')
            return "cannot look for " + server + ": XDG_RUNTIME_DIR is not set";
        server += std::string(" in XDG_RUNTIME_DIR=") + folder;
    }
    errno = 0;
    wl_display* display = wl_display_connect(nullptr);
    const int reason = errno;
    if (display != nullptr) {
        wl_display_disconnect(display);
        return server + " took a connection only when asked again";
    }
    return "cannot connect to " + server + (reason != 0 ? std::string(": ") + std::strerror(reason) : "");
}

}  // namespace

std::optional<StopCause> unopenedDisplayCause(bool x11Tried, bool waylandTried) {
    std::string problem;
    if (x11Tried && variable("DISPLAY")[0] != '\0') problem = whyNoXServer();
    if (waylandTried) problem += (problem.empty() ? "" : "; ") + whyNoCompositor();
    if (problem.empty()) return std::nullopt;
    return StopCause{"", problem, ""};
}

std::optional<StopCause> undrawableWindowCause(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0 ||
        attributes.visual == nullptr)
        return std::nullopt;
    constexpr std::array classes{"StaticGray",  "GrayScale", "StaticColor",
                                 "PseudoColor", "TrueColor", "DirectColor"};
    const int kind = attributes.visual->c_class;
    const char* name = kind >= 0 && kind < static_cast<int>(classes.size())
                           ? classes[static_cast<std::size_t>(kind)]
                           : "unknown";
    const std::string problem =
        "the X server of DISPLAY=" + std::string(displayName(info.info.x11.display)) +
        " offers the window a " + name + " visual of depth " + std::to_string(attributes.depth) +
        "; the intro draws into TrueColor or DirectColor windows of depth 15 to 24 (16 to 32 bits a pixel)";
    return StopCause{"", problem, ""};
}
