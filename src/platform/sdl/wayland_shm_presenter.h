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
#include "platform/sdl/window_presenter.h"

struct SDL_Window;
struct SDL_Rect;

class WaylandShmPresenter : public WindowPresenter {
public:
    // Null unless the window is on Wayland and the compositor shares memory.
    static std::unique_ptr<WaylandShmPresenter> create(SDL_Window* window);
    ~WaylandShmPresenter() override;
    WaylandShmPresenter(const WaylandShmPresenter&) = delete;
    WaylandShmPresenter& operator=(const WaylandShmPresenter&) = delete;

    // The pixels at the window's size; new ones are black until drawn.
    Pixels fetch() override;
    const PixelTarget& target() const override { return target_; }
    // The value of a colour in the buffers' pixel format (XRGB8888).
    std::uint32_t pixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const override;
    // Copies the target's rectangles into a released buffer, damages them and commits. False
    // when the compositor's connection has failed.
    bool present(std::span<const SDL_Rect> rects) override;

private:
    struct Connection;
    struct Buffer;
    WaylandShmPresenter(SDL_Window* window, std::unique_ptr<Connection> connection);

    // Makes the pixels `width` x `height`; false when there is no memory for them.
    bool resize(int width, int height);

    Buffer* releasedBuffer();
    void bringUpToDate(Buffer& buffer, std::span<const SDL_Rect> rects);
    void copyRect(const Buffer& buffer, const SDL_Rect& rect) const;

    SDL_Window* window_;
    std::unique_ptr<Connection> connection_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    std::vector<std::uint32_t> image_;
    PixelTarget target_{};
};
