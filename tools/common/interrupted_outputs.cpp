#include "interrupted_outputs.h"

#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// A place is free, being filled, or ready for the handler; only a ready one is read by it.
enum : int { freePlace = 0, fillingPlace = 1, readyPlace = 2 };

struct NamePlace {
    std::atomic<int> state{freePlace};
    char path[PATH_MAX] = {};
};
struct HelperPlace {
    std::atomic<int> state{freePlace};
    pid_t pid = -1;
};

// A capture holds a frame, its sound and the video's three files at once at most.
NamePlace names[16];
HelperPlace helpers[4];

template <typename Place, std::size_t count>
int claimPlace(Place (&places)[count]) {
    for (std::size_t i = 0; i < count; ++i) {
        int expected = freePlace;
        if (places[i].state.compare_exchange_strong(expected, fillingPlace)) return static_cast<int>(i);
    }
    return -1;
}

// Only async-signal-safe calls: kill, waitpid, unlink, sigaction, raise.
void removeAndEnd(int signal) {
    for (auto& helper : helpers)
        if (helper.state.load() == readyPlace) {
            ::kill(helper.pid, SIGKILL);
            ::waitpid(helper.pid, nullptr, 0);
        }
    for (auto& name : names)
        if (name.state.load() == readyPlace) ::unlink(name.path);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);  // delivered, by default action, once the handler returns
}

void catchUnlessIgnored(int signal) {
    struct sigaction previous {};
    ::sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) return;
    struct sigaction handler {};
    handler.sa_handler = removeAndEnd;
    sigemptyset(&handler.sa_mask);
    for (const int blocked : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&handler.sa_mask, blocked);
    ::sigaction(signal, &handler, nullptr);
}

}  // namespace

void removeInterruptedOutputs() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) catchUnlessIgnored(signal);
    ::signal(SIGXFSZ, SIG_IGN);
}

int holdTemporaryName(const char* path) {
    if (std::strlen(path) >= PATH_MAX) return -1;
    const int place = claimPlace(names);
    if (place < 0) return -1;
    std::strcpy(names[place].path, path);
    names[place].state.store(readyPlace);
    return place;
}

void releaseTemporaryName(int place) {
    if (place >= 0) names[place].state.store(freePlace);
}

int holdHelperProgram(pid_t pid) {
    const int place = claimPlace(helpers);
    if (place < 0) return -1;
    helpers[place].pid = pid;
    helpers[place].state.store(readyPlace);
    return place;
}

void releaseHelperProgram(int place) {
    if (place >= 0) helpers[place].state.store(freePlace);
}
