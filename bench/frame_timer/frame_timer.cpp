// Preloaded into the intro by bench/run: records the moment of every presented frame, so the
// real binary is measured as it is, without a line of benchmark code in it.

#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

extern "C" {

struct SDL_Renderer;

namespace {

FILE* frameLog() {
    static FILE* log = [] {
        const char* path = std::getenv("ZARIZUDA_BENCH_FRAMES");
        return path != nullptr ? std::fopen(path, "w") : nullptr;
    }();
    return log;
}

}  // namespace

void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static const auto next = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    next(renderer);
    if (FILE* log = frameLog()) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(log, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(log);
    }
}

}  // extern "C"
