#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <source_location>
#include <string>
#include <string_view>

#include "display/display_surface.h"
#include "platform/platform.h"
#include "platform/posix/resource_shortage.h"

namespace {

constexpr int surfaceWidth = DisplaySurface::width;
constexpr int surfaceHeight = DisplaySurface::height;
constexpr const char* windowTitle = "Ruk";

// A window or its pixels that SDL could not make: for want of memory or descriptors the error
// stop's own message, otherwise what SDL said.
DisplayUnavailable noDisplay(const char* what, const std::string& failure = SDL_GetError(),
                             std::source_location where = std::source_location::current()) {
    stopIfShortOfResources(failure, where);
    return DisplayUnavailable(std::string("No display: ") + what + ": " + failure);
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
// rasteriser for a surface image that is only ever copied.
void keepWindowPixelsOffOpenGl() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::string_view(driver) == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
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
    window_ =
        SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, surfaceWidth * scale,
                         surfaceHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) throw noDisplay("cannot create a window");
    SDL_SetWindowMinimumSize(window_, surfaceWidth, surfaceHeight);
    if (!fetchPixels()) {
        const std::string failure = SDL_GetError();
        close();
        throw noDisplay("cannot draw into the window", failure);
    }
    redrawDue_ = true;
    SDL_ShowWindow(window_);
}

void SdlWindow::close() {
    shared_.reset();
    sharingTried_ = false;
    if (window_ != nullptr) SDL_DestroyWindow(window_);  // frees its pixels too
    window_ = nullptr;
    pixels_ = nullptr;
    target_ = PixelTarget{};
}

bool SdlWindow::refresh(DisplaySurface& surface) {
    if (window_ == nullptr) return false;
    const bool paletteChanged = surface.changes().takePaletteChanged();
    const ChangedSpans tiles = surface.changes().takeTiles();
    if (!fetchPixels()) {
        // New pixels for a resized window: without memory for them nothing can be shown again.
        stopIfShortOfResources(SDL_GetError());
        redrawDue_ = true;
        return false;
    }
    if (redrawDue_) return redrawWhole(surface);
    // A palette entry recolours every pixel of its attribute, wherever it is.
    if (paletteChanged) return redrawSurface(surface);
    if (!tiles.empty()) return redrawTiles(surface, tiles);
    return false;
}

bool SdlWindow::fetchPixels() {
    if (shared_ == nullptr && sharingTried_) return fetchSdlPixels();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (shared_ != nullptr && shared_->target().width == width && shared_->target().height == height)
        return true;
    shared_.reset();
    shared_ = X11SharedImage::create(window_, width, height);
    sharingTried_ = true;
    if (shared_ == nullptr) return fetchSdlPixels();
    target_ = shared_->target();
    layout_ = layoutSurface(target_.width, target_.height);
    redrawDue_ = true;
    return true;
}

bool SdlWindow::fetchSdlPixels() {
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
    layout_ = layoutSurface(pixels->w, pixels->h);
    redrawDue_ = true;
    return true;
}

std::uint32_t SdlWindow::pixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    if (shared_ != nullptr) return shared_->mapRgb(red, green, blue);
    return SDL_MapRGB(pixels_->format, red, green, blue);
}

PixelPalette SdlWindow::mappedPalette(const DisplaySurface::Palette& palette) const {
    PixelPalette colours{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Rgb6& entry = palette[i];
        colours[i] =
            pixelOf(shownComponent(entry.red), shownComponent(entry.green), shownComponent(entry.blue));
    }
    return colours;
}

bool SdlWindow::present(std::span<const SDL_Rect> rects) {
    if (shared_ != nullptr) {
        shared_->put(rects);
        return true;
    }
    if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) == 0) return true;
    redrawDue_ = true;
    return false;
}

bool SdlWindow::redrawWhole(const DisplaySurface& surface) {
    colours_ = mappedPalette(surface.palette());
    fillTarget(target_, pixelOf(0, 0, 0));
    drawRegion(surface.attributes(), colours_, wholeSurface(), layout_, target_);
    *shown_ = surface.attributes();
    const SDL_Rect whole{0, 0, target_.width, target_.height};
    if (!present(std::span(&whole, 1))) return false;
    redrawDue_ = false;
    return true;
}

bool SdlWindow::redrawSurface(const DisplaySurface& surface) {
    colours_ = mappedPalette(surface.palette());
    const DirtyRegion area = drawRegion(surface.attributes(), colours_, wholeSurface(), layout_, target_);
    *shown_ = surface.attributes();
    if (area.empty()) return false;
    const SDL_Rect rect = rectOf(area);
    return present(std::span(&rect, 1));
}

bool SdlWindow::redrawTiles(const DisplaySurface& surface, const ChangedSpans& tiles) {
    const ChangedSpans converted =
        drawChangedPixels(surface.attributes(), *shown_, colours_, tiles, layout_, target_);
    collectTileRuns(converted, runs_);
    rects_.clear();
    for (const DirtyRegion& run : runs_) {
        const DirtyRegion area = windowArea(visiblePart(run, layout_, target_), layout_);
        if (!area.empty()) rects_.push_back(rectOf(area));
    }
    if (rects_.empty()) return false;
    return present(rects_);
}

void SdlWindow::toggleFullscreen() {
    if (window_ == nullptr) return;
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    redrawDue_ = true;
}
