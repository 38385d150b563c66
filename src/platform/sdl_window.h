#pragma once
// The window that shows the surface: 640 x 480 at the largest whole scale that fits the desktop,
// resizable and letterboxed with nearest-neighbour scaling. The picture is drawn straight into
// the window's own pixels (on X11 a shared-memory image), and a refresh converts and uploads
// only the tiles that changed since the last one, and presents nothing when nothing changed.

#include <vector>

#include "platform/sdl_frame.h"

class DisplaySurface;
struct SDL_Window;
struct SDL_Surface;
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
    // The window's pixels as SDL has them now; a new or resized one is drawn whole.
    bool fetchPixels();
    bool redrawWhole(const DisplaySurface& surface);
    bool redrawPicture(const DisplaySurface& surface);
    bool redrawTiles(const DisplaySurface& surface, const DirtyTiles& tiles);

    SDL_Window* window_ = nullptr;
    SDL_Surface* pixels_ = nullptr;  // the window's, not ours to free
    PixelTarget target_{};
    PictureLayout layout_{};
    PixelPalette colours_{};
    std::vector<DirtyRegion> runs_;
    std::vector<SDL_Rect> rects_;
    bool redrawDue_ = true;
};
