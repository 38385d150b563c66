// Preloaded into the intro by the resource-limit tests: a key press every fifth of a second
// through SDL's event poll, so that a run on SDL's dummy drivers (or in a window nobody types
// into) goes through both scenes and the wipes to the hand-off without a keyboard. It leaves the
// environment without itself, so that the game the intro starts is not preloaded too.

#include <SDL_events.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

namespace {

constexpr long long keyIntervalNs = 200'000'000;

long long nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

bool keyIsDue() {
    static long long nextKey = nowNs() + keyIntervalNs;
    const long long now = nowNs();
    if (now < nextKey) return false;
    nextKey = now + keyIntervalNs;
    return true;
}

[[gnu::constructor]] void leaveTheGameAlone() { unsetenv("LD_PRELOAD"); }

}  // namespace

extern "C" int SDL_PollEvent(SDL_Event* event) {
    using Poll = int (*)(SDL_Event*);
    static const auto next = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    if (event != nullptr && keyIsDue()) {
        *event = SDL_Event{};
        event->key.type = SDL_KEYDOWN;
        event->key.state = SDL_PRESSED;
        event->key.keysym.sym = SDLK_SPACE;
        event->key.keysym.scancode = SDL_SCANCODE_SPACE;
        return 1;
    }
    return next(event);
}
