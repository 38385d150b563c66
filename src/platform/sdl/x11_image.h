#pragma once
// The window's pixels on X11 as an image in memory shared with a local X server, put on the
// screen a few rectangles at a time without waiting for the server's answer. SDL's own window
// surface does the same but waits for a round trip after every update, which costs the main
// thread a second sleep and wake-up in every frame.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/sdl/window_pixels.h"

struct SDL_Window;
struct SDL_Rect;

class X11SharedImage {
public:
    // Null unless the window is on X11 and its server is local and shares memory.
    static std::unique_ptr<X11SharedImage> create(SDL_Window* window, int width, int height);
    ~X11SharedImage();
    X11SharedImage(const X11SharedImage&) = delete;
    X11SharedImage& operator=(const X11SharedImage&) = delete;

    const PixelTarget& target() const { return target_; }
    // The value of a colour in the image's pixel format.
    std::uint32_t mapRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;
    // Queues the rectangles for the server and sends them.
    void put(std::span<const SDL_Rect> rects);

private:
    struct Connection;
    explicit X11SharedImage(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection_;
    PixelTarget target_{};
};
