// A client of the compositor that shows frames through the window's Wayland buffers as fast as
// they can go, so that the compositor still holds buffers when the next frame comes. It names its
// surface and each frame's rectangles on standard error, in line with what libwayland's protocol
// log (WAYLAND_DEBUG=client) writes there, for a test to hold the two against each other.

#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/sdl/wayland_shm_presenter.h"

namespace {

// Rectangles of different widths and heights in different places, as a frame of stars has them.
std::vector<SDL_Rect> rectsOfFrame(int frame, int width, int height) {
    std::vector<SDL_Rect> rects;
    for (int i = 0; i < 1 + frame % 4; ++i) {
        const int w = 1 + (frame * 7 + i * 13) % 48;
        const int h = 1 + (frame * 5 + i * 29) % 31;
        rects.push_back(
            SDL_Rect{(frame * 37 + i * 101) % (width - w), (frame * 23 + i * 61) % (height - h), w, h});
    }
    return rects;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 120;
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("buffers", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return 1;
    }
    std::unique_ptr<WaylandShmPresenter> buffers = WaylandShmPresenter::create(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (buffers == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
        std::fprintf(stderr, "no Wayland buffers\n");
        return 1;
    }
    std::fprintf(stderr, "probe surface %u\n",
                 wl_proxy_get_id(reinterpret_cast<wl_proxy*>(info.info.wl.surface)));
    SDL_ShowWindow(window);
    for (int frame = 0; frame < frames; ++frame) {
        SDL_PumpEvents();
        if (buffers->fetch() == WindowPresenter::Pixels::Unavailable) return 1;
        const PixelTarget& target = buffers->target();
        std::vector<SDL_Rect> rects = rectsOfFrame(frame, target.width, target.height);
        std::fprintf(stderr, "probe present");
        for (const SDL_Rect& r : rects) std::fprintf(stderr, " %d,%d,%d,%d", r.x, r.y, r.w, r.h);
        std::fprintf(stderr, "\n");
        if (!buffers->present(rects)) return 1;
    }
    std::fprintf(stderr, "probe done\n");
    buffers.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
