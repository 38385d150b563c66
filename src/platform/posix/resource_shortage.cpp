#include "platform/posix/resource_shortage.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>

#include "numeric/error_stop.h"
#include "numeric/memory_reserve.h"

namespace {

// How the layers below word the two shortages: SDL's own allocation failures, the C library's
// texts for ENOMEM and EMFILE, the dynamic loader's for a library it could not map or open, and
// SDL's for a thread it could not start.
constexpr std::array memoryTexts = {
    std::string_view("Out of memory"), std::string_view("Cannot allocate memory"),
    std::string_view("failed to map segment"), std::string_view("Not enough resources to create thread")};
constexpr std::array descriptorTexts = {std::string_view("Too many open files"),
                                        std::string_view("Error 24")};

// glibc's own default when the stack limit is unlimited.
constexpr std::size_t fallbackThreadStack = 32 * 1024 * 1024;
// The X connection takes two descriptors (one for the window, one for SDL's requests), but a
// display start that ran short of descriptors under a low limit can have closed a few again by
// the time this is asked (seen under `ulimit -n 6` on a loaded machine: two free, and SDL's
// "cannot open display"). Fewer than eight is a shortage; a process normally has a thousand.
constexpr int descriptorsNeeded = 8;

template <std::size_t n>
bool names(std::string_view text, const std::array<std::string_view, n>& phrases) {
    for (const std::string_view phrase : phrases)
        if (text.find(phrase) != std::string_view::npos) return true;
    return false;
}

bool descriptorsAreShort() {
    std::array<int, descriptorsNeeded> taken{};
    taken.fill(-1);
    bool shortOfThem = false;
    for (int& descriptor : taken) {
        descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (descriptor < 0) {
            shortOfThem = errno == EMFILE || errno == ENFILE;
            break;
        }
    }
    for (const int descriptor : taken)
        if (descriptor >= 0) ::close(descriptor);
    return shortOfThem;
}

// The stack a new thread reserves: the address space it needs to start.
std::size_t threadStackBytes() {
    pthread_attr_t defaults;
    std::size_t bytes = fallbackThreadStack;
    if (::pthread_getattr_default_np(&defaults) == 0) {
        ::pthread_attr_getstacksize(&defaults, &bytes);
        ::pthread_attr_destroy(&defaults);
    }
    return bytes;
}

constexpr std::size_t mebibytes = std::size_t{1} << 20;

// What each step takes of the address space, with room to spare:
// - any step: less than 4 MiB is no room for the window's pixels at scale 2 or for another
//   thread's stack, so the intro could not go on in any case;
// - the display: Xlib faults when an allocation fails while it connects, so its connection (4 MiB;
//   the window's pixels, whose size depends on the desktop, are checked when they are made) and
//   the sound's thread after it are made sure of first;
// - a renderer: SDL may load a software renderer for a window (Mesa's, on Wayland), whose
//   libraries take far more than the intro itself (256 MiB); without room for them the window
//   fails in the renderer's words ("EGL not initialized");
// - the sound device: the sound servers' client libraries end the program when an allocation
//   fails, so their libraries and the device's buffers (8 MiB) and the device's two threads.
std::size_t roomFor(StepNeedingRoom step) {
    switch (step) {
        case StepNeedingRoom::AnyStep: return 4 * mebibytes;
        case StepNeedingRoom::TheDisplay: return threadStackBytes() + 4 * mebibytes;
        case StepNeedingRoom::ARenderer: return 256 * mebibytes;
        case StepNeedingRoom::TheSoundDevice: return 2 * threadStackBytes() + 8 * mebibytes;
    }
    return 0;
}

}  // namespace

bool addressSpaceHasRoomFor(StepNeedingRoom step) { return addressSpaceHasRoom(roomFor(step)); }

std::optional<std::string_view> shortageBehind(std::string_view failureText) {
    if (names(failureText, memoryTexts)) return errors::outOfMemory;
    if (names(failureText, descriptorTexts)) return errors::tooManyFiles;
    if (descriptorsAreShort()) return errors::tooManyFiles;
    if (!addressSpaceHasRoomFor(StepNeedingRoom::AnyStep)) return errors::outOfMemory;
    return std::nullopt;
}

std::optional<StopCause> shortageCause(std::string_view message, std::string_view what, bool startsThreads) {
    const bool descriptors = message == errors::tooManyFiles;
    if (!descriptors && message != errors::outOfMemory) return std::nullopt;
    rlimit limit{};
    const bool limited =
        ::getrlimit(descriptors ? RLIMIT_NOFILE : RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    std::string problem(what);
    if (descriptors) {
        problem += ": too few descriptors";
        if (limited) problem += " (ulimit -n allows " + std::to_string(limit.rlim_cur) + ")";
    } else {
        problem += ": too little memory";
        if (limited) problem += " (ulimit -v allows " + std::to_string(limit.rlim_cur / 1024) + " kB)";
        // A thread counts as a process against the user's limit.
        rlimit processes{};
        if (startsThreads && ::getrlimit(RLIMIT_NPROC, &processes) == 0 &&
            processes.rlim_cur != RLIM_INFINITY)
            problem +=
                ", or too many processes (ulimit -u allows " + std::to_string(processes.rlim_cur) + ")";
    }
    return StopCause{"", problem, ""};
}

void stopIfShortOfResources(std::string_view failureText, std::source_location where) {
    if (const auto message = shortageBehind(failureText)) stopWithError(*message, where);
}
