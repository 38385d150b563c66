#pragma once
// The window that shows the surface: 640 x 480 at the largest whole scale that fits the desktop,
// resizable and letterboxed with nearest-neighbour scaling. The surface is drawn straight into
// the window's pixels, which a presenter lends and shows: on Wayland buffers of our own shared
// with the compositor, elsewhere (and without room for those) the window surface SDL provides.
// A refresh converts and uploads only the tiles that changed since the last one, and presents
// nothing when nothing changed.

#include <memory>
#include <span>
#include <vector>

#include "platform/sdl/window_pixels.h"
#include "platform/sdl/window_presenter.h"

class DisplaySurface;
struct SDL_Window;
struct SDL_Rect;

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
    // The window's contents were lost or rescaled: the next refresh draws all of it again.
    void invalidate() { redrawDue_ = true; }
    void toggleFullscreen();
    SDL_Window* sdlWindow() const { return window_; }

private:
    // The window's pixels as they are now; new or resized ones are drawn whole.
    bool fetchPixels();
    PixelPalette mappedPalette(const DisplaySurface::Palette& palette) const;
    bool present(std::span<const SDL_Rect> rects);
    bool redrawWhole(const DisplaySurface& surface);
    bool redrawSurface(const DisplaySurface& surface);
    bool redrawTiles(const DisplaySurface& surface, const ChangedSpans& tiles);

    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowPresenter> presenter_;
    bool onSdlSurface_ = false;  // the presenter is SDL's window surface
    SurfaceLayout layout_{};
    PixelPalette colours_{};
    // What the window's pixels show, so that a refresh converts only the pixels that differ.
    std::unique_ptr<ShownAttributes> shown_ = std::make_unique<ShownAttributes>();
    std::vector<DirtyRegion> runs_;
    std::vector<SDL_Rect> rects_;
    bool redrawDue_ = true;
};
