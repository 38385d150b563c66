#pragma once
// The window's pixels on Wayland, shown through shared-memory buffers of our own attached to the
// window's surface. SDL's own window surface goes through OpenGL there, which without a GPU means
// a software rasteriser drawing the whole window on every core for a frame of a few changed
// pixels. SDL keeps the window, its decorations and its input; only the pixels are ours.
//
// The pixels are drawn into an image in ordinary memory (the target), and each frame's changed
// rectangles are copied from it into a buffer the compositor has released, brought up to date
// with the rectangles it missed while it was held. The compositor never reads memory that is
// being written.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/sdl/window_pixels.h"

struct SDL_Window;
struct SDL_Rect;

class WaylandBuffers {
public:
    // Null unless the window is on Wayland and the compositor shares memory.
    static std::unique_ptr<WaylandBuffers> create(SDL_Window* window);
    ~WaylandBuffers();
    WaylandBuffers(const WaylandBuffers&) = delete;
    WaylandBuffers& operator=(const WaylandBuffers&) = delete;

    // Makes the pixels `width` x `height` when they are not; returns false when there is no
    // memory for them. New pixels are black until drawn.
    bool resize(int width, int height);
    const PixelTarget& target() const { return target_; }
    // The value of a colour in the buffers' pixel format (XRGB8888).
    static std::uint32_t mapRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Shows the target's rectangles: copies them into a released buffer, damages them and commits.
    // False when the compositor's connection has failed.
    bool put(std::span<const SDL_Rect> rects);

private:
    struct Connection;
    struct Buffer;
    explicit WaylandBuffers(std::unique_ptr<Connection> connection);

    Buffer* releasedBuffer();
    void bringUpToDate(Buffer& buffer, std::span<const SDL_Rect> rects);
    void copyRect(const Buffer& buffer, const SDL_Rect& rect) const;

    std::unique_ptr<Connection> connection_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    std::vector<std::uint32_t> image_;
    PixelTarget target_{};
};
