// Preloaded into the intro by bench/run: records the moment of every presented frame, so the
// real binary is measured as it is, without a line of benchmark code in it. A frame is
// presented through a renderer or by updating the window's own pixels, whole or in part.

#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

extern "C" {
struct SDL_Renderer;
struct SDL_Window;
struct SDL_Rect;
}

namespace {

FILE* frameLog() {
    static FILE* log = [] {
        const char* path = std::getenv("ZARIZUDA_BENCH_FRAMES");
        return path != nullptr ? std::fopen(path, "w") : nullptr;
    }();
    return log;
}

void recordFrame() {
    if (FILE* log = frameLog()) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(log, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(log);
    }
}

template <typename Function>
Function nextDefinition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static const auto next = nextDefinition<Present>("SDL_RenderPresent");
    next(renderer);
    recordFrame();
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    using Update = int (*)(SDL_Window*);
    static const auto next = nextDefinition<Update>("SDL_UpdateWindowSurface");
    const int result = next(window);
    recordFrame();
    return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    using Update = int (*)(SDL_Window*, const SDL_Rect*, int);
    static const auto next = nextDefinition<Update>("SDL_UpdateWindowSurfaceRects");
    const int result = next(window, rects, count);
    recordFrame();
    return result;
}

}  // extern "C"
