// The floor of a 60 Hz program that shows a frame every tick on Wayland: an SDL window (SDL gives
// it its role, its decorations and answers the compositor's pings as it fetches events), and at
// each tick one pixel changed in a wl_shm buffer of our own, attached, damaged and committed. Two
// buffers are used in turn, each only after the compositor has released it. Drawing nothing, it
// pays what showing anything costs there, most of it the compositor's own work. Measured beside
// the intro under the same compositor, in the same run.

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "tick_deadline.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr int pitch = width * 4;
constexpr std::size_t bytes = static_cast<std::size_t>(pitch) * height;

struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool held = false;
};

int fail(const char* what) {
    std::fprintf(stderr, "zarizuda-floor-wayland: %s\n", what);
    return 1;
}

void noteGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::string_view(interface) == wl_shm_interface.name)
        *static_cast<wl_shm**>(data) =
            static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}
void noteGlobalRemoved(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{noteGlobal, noteGlobalRemoved};

void release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->held = false; }
const wl_buffer_listener bufferListener{release};

bool makeBuffer(wl_shm* shm, Buffer& made) {
    const int fd = memfd_create("floor-pixels", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return false;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) return false;
    std::memset(memory, 0, bytes);
    made.pixels = static_cast<std::uint32_t*>(memory);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    made.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, pitch, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(made.buffer, &bufferListener, &made);
    return true;
}

// Our queue's events, read off the socket without waiting for more.
void dispatchWithoutWaiting(wl_display* display, wl_event_queue* queue) {
    while (wl_display_prepare_read_queue(display, queue) != 0)
        wl_display_dispatch_queue_pending(display, queue);
    wl_display_flush(display);
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&socket, 1, 0) > 0)
        wl_display_read_events(display);
    else
        wl_display_cancel_read(display);
    wl_display_dispatch_queue_pending(display, queue);
}

}  // namespace

int main() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
    SDL_Window* window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (window == nullptr) return fail(SDL_GetError());
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND)
        return fail("the window is not on Wayland");
    wl_display* display = info.info.wl.display;
    wl_surface* surface = info.info.wl.surface;
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* displayOnQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(displayOnQueue), queue);
    wl_shm* shm = nullptr;
    wl_registry_add_listener(wl_display_get_registry(displayOnQueue), &registryListener, &shm);
    wl_display_roundtrip_queue(display, queue);
    if (shm == nullptr) return fail("the compositor does not share memory");
    std::array<Buffer, 2> buffers{};
    for (Buffer& buffer : buffers)
        if (!makeBuffer(shm, buffer)) return fail("cannot make a buffer");

    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (unsigned tick = 0;; ++tick) {  // until it is ended
        advanceOneTick(deadline);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1)
            if (event.type == SDL_QUIT) return 0;
        dispatchWithoutWaiting(display, queue);
        Buffer& buffer = buffers[tick % buffers.size()];
        if (buffer.held) continue;  // not released yet: this tick shows nothing
        // A different pixel each tick; the other buffer's last one is left, as it does not matter here.
        const int x = static_cast<int>(tick % width);
        const int y = static_cast<int>(tick / width % height);
        buffer.pixels[y * width + x] = 0xFF000000u | (tick * 0x010101u & 0xFFFFFFu);
        wl_surface_attach(surface, buffer.buffer, 0, 0);
        wl_surface_damage_buffer(surface, x, y, 1, 1);
        wl_surface_commit(surface);
        buffer.held = true;
        wl_display_flush(display);
    }
}
