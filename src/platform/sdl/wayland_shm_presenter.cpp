#include "platform/sdl/wayland_shm_presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// A buffer that missed more rectangles than this, or more than a quarter of its pixels, is copied
// whole when next used. A frame of stars is a few hundred small rectangles.
constexpr std::size_t missedRectsKept = 4096;
// Buffers made before waiting for the compositor to release one: one on the screen, one being
// read, one to write.
constexpr std::size_t buffersBeforeWaiting = 3;
constexpr int bytesPerPixel = 4;

void noteGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                std::uint32_t version) {
    auto** shm = static_cast<wl_shm**>(data);
    if (*shm == nullptr && std::string_view(interface) == wl_shm_interface.name && version >= 1)
        *shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

void noteGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener{noteGlobal, noteGlobalRemoved};

}  // namespace

// The compositor's shared-memory global, bound on a queue of our own so that SDL's dispatching of
// its own queue never runs our listeners, nor ours SDL's.
struct WaylandShmPresenter::Connection {
    wl_display* display = nullptr;  // SDL's
    wl_surface* surface = nullptr;  // SDL's window surface
    wl_event_queue* queue = nullptr;
    wl_display* displayOnQueue = nullptr;  // a wrapper of the display that makes objects on our queue
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;

    ~Connection() {
        if (shm != nullptr) wl_shm_destroy(shm);
        if (registry != nullptr) wl_registry_destroy(registry);
        if (displayOnQueue != nullptr) wl_proxy_wrapper_destroy(displayOnQueue);
        if (queue != nullptr) wl_event_queue_destroy(queue);
    }

    // Dispatches the events already read for our queue, after reading what the socket holds
    // without waiting for more. SDL does the same with its own queue.
    void dispatchWithoutWaiting() const {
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
};

struct WaylandShmPresenter::Buffer {
    wl_buffer* buffer = nullptr;
    void* memory = MAP_FAILED;
    std::size_t bytes = 0;
    bool held = false;  // attached and not yet released by the compositor
    // What the target shows that this buffer does not: rectangles shown while it was held.
    std::vector<SDL_Rect> missed;
    std::size_t missedPixels = 0;
    bool missedAll = true;

    ~Buffer() {
        if (buffer != nullptr) wl_buffer_destroy(buffer);
        if (memory != MAP_FAILED) munmap(memory, bytes);
    }

    static void release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->held = false; }
    static constexpr wl_buffer_listener listener{release};

    // Memory shared with the compositor through a descriptor, at the target's size.
    static std::unique_ptr<Buffer> make(wl_shm* shm, const PixelTarget& target) {
        std::unique_ptr<Buffer> made(new (std::nothrow) Buffer);
        if (made == nullptr) return nullptr;
        made->bytes = static_cast<std::size_t>(target.pitch) * static_cast<std::size_t>(target.height);
        const int fd = memfd_create("window-pixels", MFD_CLOEXEC);
        if (fd < 0) return nullptr;
        if (ftruncate(fd, static_cast<off_t>(made->bytes)) == 0)
            made->memory = mmap(nullptr, made->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (made->memory != MAP_FAILED) {
            wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(made->bytes));
            made->buffer = wl_shm_pool_create_buffer(pool, 0, target.width, target.height, target.pitch,
                                                     WL_SHM_FORMAT_XRGB8888);
            wl_shm_pool_destroy(pool);  // the buffer keeps the memory
        }
        close(fd);
        if (made->buffer == nullptr) return nullptr;
        wl_buffer_add_listener(made->buffer, &listener, made.get());
        return made;
    }

    void missRects(std::span<const SDL_Rect> rects) {
        if (missedAll) return;
        missed.insert(missed.end(), rects.begin(), rects.end());
        for (const SDL_Rect& rect : rects)
            missedPixels += static_cast<std::size_t>(rect.w) * static_cast<std::size_t>(rect.h);
        if (missed.size() > missedRectsKept || missedPixels > bytes / bytesPerPixel / 4) {
            missed.clear();
            missedAll = true;
        }
    }
};

WaylandShmPresenter::WaylandShmPresenter(SDL_Window* window, std::unique_ptr<Connection> connection)
    : window_(window), connection_(std::move(connection)) {}

WaylandShmPresenter::~WaylandShmPresenter() {
    buffers_.clear();  // before the queue they are on
    if (connection_ != nullptr) wl_display_flush(connection_->display);
}

std::unique_ptr<WaylandShmPresenter> WaylandShmPresenter::create(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND ||
        info.info.wl.display == nullptr || info.info.wl.surface == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Connection> connection(new (std::nothrow) Connection);
    if (connection == nullptr) return nullptr;
    Connection& c = *connection;
    c.display = info.info.wl.display;
    c.surface = info.info.wl.surface;
    c.queue = wl_display_create_queue(c.display);
    if (c.queue == nullptr) return nullptr;
    c.displayOnQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(c.display));
    if (c.displayOnQueue == nullptr) return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(c.displayOnQueue), c.queue);
    c.registry = wl_display_get_registry(c.displayOnQueue);
    if (c.registry == nullptr) return nullptr;
    wl_registry_add_listener(c.registry, &registryListener, &c.shm);
    // The globals are announced in answer; once, when the window opens.
    if (wl_display_roundtrip_queue(c.display, c.queue) < 0 || c.shm == nullptr) return nullptr;
    return std::unique_ptr<WaylandShmPresenter>(new (std::nothrow)
                                                    WaylandShmPresenter(window, std::move(connection)));
}

bool WaylandShmPresenter::resize(int width, int height) {
    if (width == target_.width && height == target_.height && !image_.empty()) return true;
    buffers_.clear();
    target_ = PixelTarget{};
    if (width <= 0 || height <= 0) return false;
    try {
        image_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), pixelOf(0, 0, 0));
    } catch (const std::bad_alloc&) {
        image_.clear();
        return false;
    }
    target_ = PixelTarget{reinterpret_cast<std::uint8_t*>(image_.data()), width * bytesPerPixel, width,
                          height, bytesPerPixel};
    return true;
}

WindowPresenter::Pixels WaylandShmPresenter::fetch() {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (target_.pixels != nullptr && width == target_.width && height == target_.height) return Pixels::Kept;
    if (resize(width, height)) return Pixels::New;
    SDL_OutOfMemory();
    return Pixels::Unavailable;
}

std::uint32_t WaylandShmPresenter::pixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    return 0xFF000000u | std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | std::uint32_t{blue};
}

WaylandShmPresenter::Buffer* WaylandShmPresenter::releasedBuffer() {
    const auto released = [this]() -> Buffer* {
        for (const auto& buffer : buffers_)
            if (!buffer->held) return buffer.get();
        return nullptr;
    };
    Connection& c = *connection_;
    wl_display_dispatch_queue_pending(c.display, c.queue);
    if (Buffer* buffer = released()) return buffer;
    c.dispatchWithoutWaiting();
    if (Buffer* buffer = released()) return buffer;
    if (buffers_.size() < buffersBeforeWaiting) {
        std::unique_ptr<Buffer> made = Buffer::make(c.shm, target_);
        if (made != nullptr) {
            buffers_.push_back(std::move(made));
            return buffers_.back().get();
        }
    }
    // The compositor holds all of them: it lets one go once it has read it.
    while (released() == nullptr)
        if (buffers_.empty() || wl_display_dispatch_queue(c.display, c.queue) < 0) return nullptr;
    return released();
}

void WaylandShmPresenter::copyRect(const Buffer& buffer, const SDL_Rect& rect) const {
    const int x0 = std::max(rect.x, 0);
    const int y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.w, target_.width);
    const int y1 = std::min(rect.y + rect.h, target_.height);
    if (x1 <= x0 || y1 <= y0) return;
    auto* to = static_cast<std::uint8_t*>(buffer.memory);
    const auto rowBytes = static_cast<std::size_t>(x1 - x0) * bytesPerPixel;
    for (int y = y0; y < y1; ++y) {
        const std::size_t offset = static_cast<std::size_t>(y) * static_cast<std::size_t>(target_.pitch) +
                                   static_cast<std::size_t>(x0) * bytesPerPixel;
        std::memcpy(to + offset, target_.pixels + offset, rowBytes);
    }
}

void WaylandShmPresenter::bringUpToDate(Buffer& buffer, std::span<const SDL_Rect> rects) {
    if (buffer.missedAll) {
        std::memcpy(buffer.memory, target_.pixels, buffer.bytes);
    } else {
        for (const SDL_Rect& rect : buffer.missed) copyRect(buffer, rect);
        for (const SDL_Rect& rect : rects) copyRect(buffer, rect);
    }
    buffer.missed.clear();
    buffer.missedPixels = 0;
    buffer.missedAll = false;
}

bool WaylandShmPresenter::present(std::span<const SDL_Rect> rects) {
    Connection& c = *connection_;
    if (target_.pixels == nullptr || wl_display_get_error(c.display) != 0) return false;
    Buffer* buffer = releasedBuffer();
    if (buffer == nullptr) return false;
    bringUpToDate(*buffer, rects);
    for (const auto& other : buffers_)
        if (other.get() != buffer) other->missRects(rects);
    wl_surface_attach(c.surface, buffer->buffer, 0, 0);
    // Damage in buffer pixels came with version 4; at a buffer scale of 1 both are the same.
    const bool bufferDamage = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(c.surface)) >= 4;
    for (const SDL_Rect& rect : rects) {
        if (bufferDamage)
            wl_surface_damage_buffer(c.surface, rect.x, rect.y, rect.w, rect.h);
        else
            wl_surface_damage(c.surface, rect.x, rect.y, rect.w, rect.h);
    }
    wl_surface_commit(c.surface);
    buffer->held = true;
    return wl_display_flush(c.display) >= 0 || errno == EAGAIN;
}
