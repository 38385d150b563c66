#include "platform/sdl_window.h"

#include <SDL.h>

#include <string>
#include <string_view>

#include "display/display_surface.h"
#include "platform/platform.h"

namespace {

constexpr int surfaceWidth = DisplaySurface::width;
constexpr int surfaceHeight = DisplaySurface::height;
constexpr const char* windowTitle = "zarizuda";

DisplayUnavailable noDisplay(const char* what) {
    return DisplayUnavailable(std::string("No display: ") + what + ": " + SDL_GetError());
}

// The scale that fits the usable area of the first display (where a centred window opens).
// Decorations are not known before the window is mapped; the usable area already leaves out
// the desktop's panels, and the margin of a whole scale step is far larger than a title bar.
int scaleForDesktop() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return largestIntegerScale(usable.w, usable.h);
}

// On X11 the window's pixels are a shared-memory image of which the server copies just the
// rectangles it is given. Left to itself SDL would put them behind an OpenGL texture instead,
// uploaded whole at every update, and without a GPU that means loading and running a CPU
// rasteriser for a picture that is only ever copied.
void keepWindowPixelsOffOpenGl() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::string_view(driver) == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

PixelPalette mappedPalette(const SDL_PixelFormat* format, const DisplaySurface::Palette& palette) {
    PixelPalette colours{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Rgb6& entry = palette[i];
        colours[i] = SDL_MapRGB(format, expandComponent(entry.red), expandComponent(entry.green),
                                expandComponent(entry.blue));
    }
    return colours;
}

SDL_Rect rectOf(const DirtyRegion& area) {
    return SDL_Rect{area.x0, area.y0, area.x1 - area.x0 + 1, area.y1 - area.y0 + 1};
}

}  // namespace

SdlWindow::~SdlWindow() { close(); }

void SdlWindow::open() {
    if (window_ != nullptr) return;
    keepWindowPixelsOffOpenGl();
    // Made at its final size: a window manager may not follow a resize before the window is shown.
    const int scale = scaleForDesktop();
    window_ = SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               surfaceWidth * scale, surfaceHeight * scale,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) throw noDisplay("cannot create a window");
    SDL_SetWindowMinimumSize(window_, surfaceWidth, surfaceHeight);
    if (!fetchPixels()) {
        const DisplayUnavailable failure = noDisplay("cannot draw into the window");
        close();
        throw failure;
    }
    redrawDue_ = true;
    SDL_ShowWindow(window_);
}

void SdlWindow::close() {
    if (window_ != nullptr) SDL_DestroyWindow(window_);  // frees its pixels too
    window_ = nullptr;
    pixels_ = nullptr;
    target_ = PixelTarget{};
}

bool SdlWindow::refresh(DisplaySurface& surface) {
    if (window_ == nullptr) return false;
    const bool paletteChanged = surface.takePaletteChanged();
    const DirtyTiles tiles = surface.takeDirtyTiles();
    surface.takeDirtyRegion();  // the same changes as the tiles, only coarser
    if (!fetchPixels()) {
        redrawDue_ = true;
        return false;
    }
    if (redrawDue_) return redrawWhole(surface);
    // A palette entry recolours every pixel of its attribute, wherever it is.
    if (paletteChanged) return redrawPicture(surface);
    if (!tiles.empty()) return redrawTiles(surface, tiles);
    return false;
}

bool SdlWindow::fetchPixels() {
    // SDL makes new pixels when the window has been resized, and frees the old ones.
    SDL_Surface* pixels = SDL_GetWindowSurface(window_);
    if (pixels == nullptr) return false;
    auto* memory = static_cast<std::uint8_t*>(pixels->pixels);
    if (pixels == pixels_ && memory == target_.pixels && pixels->w == target_.width &&
        pixels->h == target_.height && pixels->pitch == target_.pitch) {
        return true;
    }
    pixels_ = pixels;
    target_ = PixelTarget{memory, pixels->pitch, pixels->w, pixels->h, pixels->format->BytesPerPixel};
    layout_ = layoutPicture(pixels->w, pixels->h);
    redrawDue_ = true;
    return true;
}

bool SdlWindow::redrawWhole(const DisplaySurface& surface) {
    colours_ = mappedPalette(pixels_->format, surface.palette());
    fillTarget(target_, SDL_MapRGB(pixels_->format, 0, 0, 0));
    drawRegion(surface.attributes(), colours_, wholeSurface(), layout_, target_);
    if (SDL_UpdateWindowSurface(window_) != 0) return false;
    redrawDue_ = false;
    return true;
}

bool SdlWindow::redrawPicture(const DisplaySurface& surface) {
    colours_ = mappedPalette(pixels_->format, surface.palette());
    const DirtyRegion area = drawRegion(surface.attributes(), colours_, wholeSurface(), layout_, target_);
    if (area.empty()) return false;
    const SDL_Rect rect = rectOf(area);
    if (SDL_UpdateWindowSurfaceRects(window_, &rect, 1) != 0) {
        redrawDue_ = true;
        return false;
    }
    return true;
}

bool SdlWindow::redrawTiles(const DisplaySurface& surface, const DirtyTiles& tiles) {
    collectSpanRuns(tiles, runs_);
    drawRegions(surface.attributes(), colours_, runs_, layout_, target_);
    collectTileRuns(tiles, runs_);
    rects_.clear();
    for (const DirtyRegion& run : runs_) {
        const DirtyRegion area = windowArea(visiblePart(run, layout_, target_), layout_);
        if (!area.empty()) rects_.push_back(rectOf(area));
    }
    if (rects_.empty()) return false;
    if (SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) != 0) {
        redrawDue_ = true;
        return false;
    }
    return true;
}

void SdlWindow::toggleFullscreen() {
    if (window_ == nullptr) return;
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    redrawDue_ = true;
}
