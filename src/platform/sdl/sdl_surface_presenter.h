#pragma once
// The window's pixels as SDL's window surface. On X11 SDL keeps them in memory it shares with a
// local server (MIT-SHM) and waits for the server to finish each update before it returns, so
// the next frame never writes into pixels the server is still copying; on a remote server, or
// one without the extension or without room for a segment, they travel in the requests.

#include "platform/sdl/window_presenter.h"

struct SDL_Window;
struct SDL_Surface;

class SdlSurfacePresenter : public WindowPresenter {
public:
    // Before the window's surface is first asked for: keeps it off OpenGL on X11.
    static void prepare();
    explicit SdlSurfacePresenter(SDL_Window* window) : window_(window) {}

    Pixels fetch() override;
    const PixelTarget& target() const override { return target_; }
    std::uint32_t pixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const override;
    bool present(std::span<const SDL_Rect> rects) override;

private:
    SDL_Window* window_;
    SDL_Surface* pixels_ = nullptr;  // the window's, not ours to free
    PixelTarget target_{};
};
