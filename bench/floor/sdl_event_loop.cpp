// The floor of a 60 Hz SDL program with a window: the sleep loop's deadlines, and at each tick
// every window event SDL has, fetched whether any came or not. bench/run measures it beside the
// bare sleep loop and the intro on the same X server.

#include <SDL.h>
#include <time.h>

#include "tick_deadline.h"

#include <cstdio>

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("zarizuda-floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
    if (window == nullptr) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    bool open = true;
    while (open) {
        advanceOneTick(deadline);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) {
            if (event.type == SDL_QUIT) open = false;
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
