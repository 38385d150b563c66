#pragma once
// The window that shows the surface: 640 x 480 at the largest whole scale that fits the desktop,
// resizable and letterboxed with nearest-neighbour scaling. A refresh converts and uploads only
// what changed since the last one, and presents nothing when nothing changed.

#include <cstdint>
#include <vector>

#include "platform/sdl_frame.h"

class DisplaySurface;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Needs SDL's video initialised; throws DisplayUnavailable when no window can be made.
    void open();
    void close();
    bool isOpen() const { return window_ != nullptr; }

    // Shows the surface's changes since the last refresh (all of it after open or a palette
    // change); returns whether anything was presented. The surface gives up its change record.
    bool refresh(DisplaySurface& surface);
    // The window's contents were lost or rescaled: the next refresh presents again.
    void invalidate() { redrawDue_ = true; }
    void toggleFullscreen();

private:
    void upload(const DirtyRegion& region);
    void present();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<std::uint32_t> frame_;
    ArgbPalette colours_{};
    bool convertAll_ = true;
    bool redrawDue_ = true;
};
