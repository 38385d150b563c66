#include "platform/sdl_window.h"

#include <SDL.h>

#include <string>

#include "display/display_surface.h"
#include "platform/platform.h"

namespace {

constexpr int surfaceWidth = DisplaySurface::width;
constexpr int surfaceHeight = DisplaySurface::height;
constexpr const char* windowTitle = "zarizuda";

[[noreturn]] void failToOpen(const char* what) {
    throw DisplayUnavailable(std::string("No display: ") + what + ": " + SDL_GetError());
}

// The scale that fits the usable area of the first display (where a centred window opens).
// Decorations are not known before the window is mapped; the usable area already leaves out
// the desktop's panels, and the margin of a whole scale step is far larger than a title bar.
int scaleForDesktop() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return largestIntegerScale(usable.w, usable.h);
}

}  // namespace

SdlWindow::~SdlWindow() { close(); }

void SdlWindow::open() {
    if (window_ != nullptr) return;
    // Made at its final size: a window manager may not follow a resize before the window is shown.
    const int scale = scaleForDesktop();
    window_ = SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               surfaceWidth * scale, surfaceHeight * scale,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) failToOpen("cannot create a window");
    SDL_SetWindowMinimumSize(window_, surfaceWidth, surfaceHeight);

    // Our own clock paces the frames, so presenting must never wait for the display's vsync.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        close();
        failToOpen("cannot create a renderer");
    }
    SDL_RenderSetLogicalSize(renderer_, surfaceWidth, surfaceHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 surfaceWidth, surfaceHeight);
    if (texture_ == nullptr) {
        close();
        failToOpen("cannot create a texture");
    }
    frame_.assign(static_cast<std::size_t>(surfaceWidth * surfaceHeight), 0xFF000000u);
    convertAll_ = true;
    redrawDue_ = true;
    SDL_ShowWindow(window_);
}

void SdlWindow::close() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

bool SdlWindow::refresh(DisplaySurface& surface) {
    if (window_ == nullptr) return false;
    const bool paletteChanged = surface.takePaletteChanged();
    const DirtyRegion changed = clampToSurface(surface.takeDirtyRegion());
    if (paletteChanged || convertAll_) {
        // A palette entry recolours every pixel of its attribute, wherever it is.
        colours_ = argbPalette(surface.palette());
        convertRegion(surface.attributes(), colours_, wholeSurface(), frame_);
        upload(wholeSurface());
        convertAll_ = false;
    } else if (!changed.empty()) {
        convertRegion(surface.attributes(), colours_, changed, frame_);
        upload(changed);
    } else if (!redrawDue_) {
        return false;
    }
    present();
    return true;
}

void SdlWindow::upload(const DirtyRegion& region) {
    const SDL_Rect rect{region.x0, region.y0, region.x1 - region.x0 + 1, region.y1 - region.y0 + 1};
    const std::size_t first = static_cast<std::size_t>(region.y0 * surfaceWidth + region.x0);
    SDL_UpdateTexture(texture_, &rect, frame_.data() + first,
                      surfaceWidth * static_cast<int>(sizeof(std::uint32_t)));
}

void SdlWindow::present() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    redrawDue_ = false;
}

void SdlWindow::toggleFullscreen() {
    if (window_ == nullptr) return;
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    redrawDue_ = true;
}
