#pragma once
// How the window's pixels reach the display server: the pixels a refresh converts the surface
// into, and the call that shows the rectangles of them that changed. A presenter writes into
// pixels only while the server is not reading them.

#include <cstdint>
#include <span>

#include "platform/sdl/window_pixels.h"

struct SDL_Rect;

class WindowPresenter {
public:
    virtual ~WindowPresenter() = default;

    enum class Pixels {
        Kept,         // the same pixels as before, showing what was drawn into them
        New,          // new pixels (a resized window): to be drawn whole
        Unavailable,  // none to be had; SDL_GetError says why
    };
    // The pixels to draw into from now on, at the window's size.
    virtual Pixels fetch() = 0;
    virtual const PixelTarget& target() const = 0;
    // The value of a colour in the pixels' format.
    virtual std::uint32_t pixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const = 0;
    // Shows these rectangles of the pixels; false when they could not be shown.
    virtual bool present(std::span<const SDL_Rect> rects) = 0;
};
