#include "platform/sdl/sdl_surface_presenter.h"

#include <SDL.h>

#include <string_view>

// Left to itself SDL would put the window surface behind an OpenGL texture, uploaded whole at
// every update; without a GPU that means a CPU rasteriser for an image that is only copied. The
// X server copies just the rectangles it is given instead.
void SdlSurfacePresenter::prepare() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::string_view(driver) == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

WindowPresenter::Pixels SdlSurfacePresenter::fetch() {
    // SDL makes new pixels when the window has been resized, and frees the old ones.
    SDL_Surface* pixels = SDL_GetWindowSurface(window_);
    if (pixels == nullptr) return Pixels::Unavailable;
    auto* memory = static_cast<std::uint8_t*>(pixels->pixels);
    if (pixels == pixels_ && memory == target_.pixels && pixels->w == target_.width &&
        pixels->h == target_.height && pixels->pitch == target_.pitch) {
        return Pixels::Kept;
    }
    pixels_ = pixels;
    target_ = PixelTarget{memory, pixels->pitch, pixels->w, pixels->h, pixels->format->BytesPerPixel};
    return Pixels::New;
}

std::uint32_t SdlSurfacePresenter::pixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    return SDL_MapRGB(pixels_->format, red, green, blue);
}

bool SdlSurfacePresenter::present(std::span<const SDL_Rect> rects) {
    return SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) == 0;
}
