// The floor of a 60 Hz program that shows a frame every tick on Wayland: an SDL window (SDL gives
// it its role, its decorations and answers the compositor's pings as it fetches events), and at
// each tick one pixel changed in a wl_shm buffer of our own, attached, damaged and committed. Two
// buffers are used in turn, each only after the compositor has released it. Drawing nothing, it
// pays what showing anything costs there, most of it the compositor's own work, which grows with
// the size of the buffer: so the buffers follow the window's size, as the compositor gives it
// (a tiling one gives the whole output), unless a size is named:
//   zarizuda-floor-wayland [WIDTH HEIGHT]
// Measured beside the intro under the same compositor, in the same run.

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
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "tick_deadline.h"

namespace {

struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    std::size_t bytes = 0;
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

bool makeBuffer(wl_shm* shm, int width, int height, Buffer& made) {
    const int pitch = width * 4;
    const std::size_t bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
    made = Buffer{};
    made.bytes = bytes;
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

void dropBuffers(std::array<Buffer, 2>& buffers) {
    for (Buffer& buffer : buffers) {
        if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
        if (buffer.pixels != nullptr) munmap(buffer.pixels, buffer.bytes);
        buffer = Buffer{};
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool sizeNamed = argc == 3;
    int width = sizeNamed ? std::atoi(argv[1]) : 640;
    int height = sizeNamed ? std::atoi(argv[2]) : 480;
    if (width <= 0 || height <= 0) return fail("usage: zarizuda-floor-wayland [WIDTH HEIGHT]");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_RESIZABLE);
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
    bool buffersDue = true;

    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (unsigned tick = 0;; ++tick) {  // until it is ended
        advanceOneTick(deadline);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) {
            if (event.type == SDL_QUIT) return 0;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
                !sizeNamed)
                buffersDue = true;
        }
        if (buffersDue) {
            if (!sizeNamed) SDL_GetWindowSize(window, &width, &height);
            dropBuffers(buffers);
            for (Buffer& buffer : buffers)
                if (!makeBuffer(shm, width, height, buffer)) return fail("cannot make a buffer");
            buffersDue = false;
        }
        dispatchWithoutWaiting(display, queue);
        Buffer& buffer = buffers[tick % buffers.size()];
        if (buffer.held) continue;  // not released yet: this tick shows nothing
        // A different pixel each tick; the other buffer's last one is left, as it does not matter here.
        const int x = static_cast<int>(tick % static_cast<unsigned>(width));
        const int y = static_cast<int>(tick / static_cast<unsigned>(width) % static_cast<unsigned>(height));
        buffer.pixels[y * width + x] = 0xFF000000u | (tick * 0x010101u & 0xFFFFFFu);
        wl_surface_attach(surface, buffer.buffer, 0, 0);
        wl_surface_damage_buffer(surface, x, y, 1, 1);
        wl_surface_commit(surface);
        buffer.held = true;
        wl_display_flush(display);
    }
}
