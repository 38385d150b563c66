#pragma once
// The window's pixels on X11 as an image in memory shared with a local X server, put on the
// screen a few rectangles at a time through the MIT-SHM extension's public calls. The last put of
// a frame asks for the server's completion event, and the pixels are written again only once it
// has come: the server never reads the memory while the next frame changes it. SDL's window
// surface waits for a round trip after every update instead, which costs the main thread a second
// sleep and wake-up a frame. A completion not yet in when the next frame is due is waited for with
// one round trip: a server that answers it has read the memory.

#include <memory>

#include "platform/sdl/window_presenter.h"

struct SDL_Window;

class X11ShmPresenter : public WindowPresenter {
public:
    // Null unless the window is on X11 and its server is local and shares memory with us.
    static std::unique_ptr<X11ShmPresenter> create(SDL_Window* window);
    ~X11ShmPresenter() override;
    X11ShmPresenter(const X11ShmPresenter&) = delete;
    X11ShmPresenter& operator=(const X11ShmPresenter&) = delete;

    Pixels fetch() override;
    const PixelTarget& target() const override { return target_; }
    std::uint32_t pixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const override;
    bool present(std::span<const SDL_Rect> rects) override;
    void notice(const SDL_SysWMmsg& message) override;

    // Opaque: the X connection's part, and the image at one size.
    struct Connection;
    struct Image;

private:
    explicit X11ShmPresenter(std::unique_ptr<Connection> connection);
    // Waits until the server has read the last frame's pixels.
    void awaitCompletion();

    std::unique_ptr<Connection> connection_;
    std::unique_ptr<Image> image_;
    PixelTarget target_{};
    unsigned long awaited_ = 0;  // the request whose completion is awaited; 0 for none
};
