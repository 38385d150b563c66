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

// An OpenGL renderer whose rasteriser is Mesa's CPU one (as on a virtual X server) costs far
// more than SDL's own software renderer for a picture that is only ever copied and scaled.
bool rasterisesOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
    if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    constexpr unsigned int glRenderer = 0x1F01;
    const unsigned char* name = getString(glRenderer);
    if (name == nullptr) return false;
    const std::string_view rasteriser(reinterpret_cast<const char*>(name));
    for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        if (rasteriser.find(cpu) != std::string_view::npos) return true;
    }
    return false;
}

// Our own clock paces the frames, so presenting never waits for the display's vsync (the hint
// is set by the platform before video starts).
SDL_Renderer* createRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer != nullptr && rasterisesOnTheCpu(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (renderer == nullptr) {
        // Otherwise SDL would put the software renderer's picture on the screen through OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    return renderer;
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
    if (window_ == nullptr) throw noDisplay("cannot create a window");
    SDL_SetWindowMinimumSize(window_, surfaceWidth, surfaceHeight);

    renderer_ = createRenderer(window_);
    if (renderer_ == nullptr) {
        const DisplayUnavailable failure = noDisplay("cannot create a renderer");
        close();
        throw failure;
    }
    SDL_RenderSetLogicalSize(renderer_, surfaceWidth, surfaceHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 surfaceWidth, surfaceHeight);
    if (texture_ == nullptr) {
        const DisplayUnavailable failure = noDisplay("cannot create a texture");
        close();
        throw failure;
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
