#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <optional>
#include <source_location>
#include <string>

#include "display/display_surface.h"
#include "numeric/error_stop.h"
#include "platform/platform.h"
#include "platform/posix/resource_shortage.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/sdl_surface_presenter.h"
#include "platform/sdl/wayland_shm_presenter.h"

namespace {

constexpr int surfaceWidth = DisplaySurface::width;
constexpr int surfaceHeight = DisplaySurface::height;
constexpr const char* windowTitle = "Ruk";

// A window or its pixels that SDL could not make: for want of memory or descriptors the error
// stop's own message, otherwise what SDL said.
DisplayUnavailable noDisplay(const char* what, const std::string& failure = SDL_GetError(),
                             std::source_location where = std::source_location::current()) {
    stopIfShortOfResources(failure, where);
    // Without room for a renderer the window fails in the renderer's words.
    if (!addressSpaceHasRoomFor(StepNeedingRoom::ARenderer)) stopWithError(errors::outOfMemory, where);
    return DisplayUnavailable(std::string("No display: ") + what + ": " + failure);
}

// The scale that fits the usable area of the first display (where a centred window opens).
// Decorations are not known before the window is mapped; the usable area already leaves out
// the desktop's panels, and the margin of a whole scale step is far larger than a title bar.
int scaleForDesktop() {
    SDL_Rect usable{};
    int status = -1;
    if (!onTheDisplay([&] { status = SDL_GetDisplayUsableBounds(0, &usable); }) || status != 0) return 1;
    return largestIntegerScale(usable.w, usable.h);
}

// The connection broke while the window was being made.
DisplayUnavailable lostDisplay() { return DisplayUnavailable(displayFailure(), displayFailureCause()); }

SDL_Rect rectOf(const DirtyRegion& area) {
    return SDL_Rect{area.x0, area.y0, area.x1 - area.x0 + 1, area.y1 - area.y0 + 1};
}

}  // namespace

SdlWindow::~SdlWindow() { close(); }

void SdlWindow::open() {
    if (window_ != nullptr) return;
    SdlSurfacePresenter::prepare();
    // Made at its final size: a window manager may not follow a resize before the window is shown.
    const int scale = scaleForDesktop();
    const bool created = onTheDisplay([&] {
        window_ = SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   surfaceWidth * scale, surfaceHeight * scale,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    });
    if (!created) throw lostDisplay();
    if (window_ == nullptr) throw noDisplay("cannot create a window");
    if (!onTheDisplay([&] {
            SDL_SetWindowMinimumSize(window_, surfaceWidth, surfaceHeight);
            presenter_ = WaylandShmPresenter::create(window_);
        }))
        throw lostDisplay();
    if (presenter_ == nullptr) {
        presenter_ = std::make_unique<SdlSurfacePresenter>(window_);
        onSdlSurface_ = true;
    }
    bool drawable = false;
    if (!onTheDisplay([&] { drawable = fetchPixels(); })) throw lostDisplay();
    if (!drawable) {
        const std::string failure = SDL_GetError();
        std::optional<StopCause> cause;
        if (!onTheDisplay([&] { cause = undrawableWindowCause(window_); })) throw lostDisplay();
        close();
        DisplayUnavailable unavailable = noDisplay("cannot draw into the window", failure);
        unavailable.cause = cause;
        throw unavailable;
    }
    // The presenter may have made its pixels already, to know that it can.
    layout_ = layoutSurface(presenter_->target().width, presenter_->target().height);
    redrawDue_ = true;
    if (!onTheDisplay([&] { SDL_ShowWindow(window_); })) throw lostDisplay();
}

void SdlWindow::close() {
    // On a lost connection the window and its pixels are left as they are: the program is ending.
    if (displayConnectionLost()) {
        static_cast<void>(presenter_.release());
        window_ = nullptr;
        return;
    }
    onTheDisplay([&] { presenter_.reset(); });
    onSdlSurface_ = false;
    if (window_ != nullptr) onTheDisplay([&] { SDL_DestroyWindow(window_); });  // frees its pixels too
    window_ = nullptr;
}

bool SdlWindow::refresh(DisplaySurface& surface) {
    if (window_ == nullptr) return false;
    const bool paletteChanged = surface.changes().takePaletteChanged();
    const ChangedSpans tiles = surface.changes().takeTiles();
    bool fetched = false;
    if (!onTheDisplay([&] { fetched = fetchPixels(); })) return false;
    if (!fetched) {
        // New pixels for a resized window: without memory for them nothing can be shown again.
        const std::string failure = SDL_GetError();
        withCause(
            [&] { stopIfShortOfResources(failure); },
            [](const std::string& message) { return shortageCause(message, "cannot draw into the window"); });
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
    WindowPresenter::Pixels pixels = presenter_->fetch();
    // Without a shared image at the window's new size, SDL's own surface serves from now on.
    if (pixels == WindowPresenter::Pixels::Unavailable && !onSdlSurface_) {
        presenter_ = std::make_unique<SdlSurfacePresenter>(window_);
        onSdlSurface_ = true;
        pixels = presenter_->fetch();
    }
    switch (pixels) {
        case WindowPresenter::Pixels::Kept: return true;
        case WindowPresenter::Pixels::New:
            layout_ = layoutSurface(presenter_->target().width, presenter_->target().height);
            redrawDue_ = true;
            return true;
        case WindowPresenter::Pixels::Unavailable: break;
    }
    return false;
}

PixelPalette SdlWindow::mappedPalette(const DisplaySurface::Palette& palette) const {
    PixelPalette colours{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Rgb6& entry = palette[i];
        colours[i] = presenter_->pixelOf(shownComponent(entry.red), shownComponent(entry.green),
                                         shownComponent(entry.blue));
    }
    return colours;
}

bool SdlWindow::present(std::span<const SDL_Rect> rects) {
    bool shown = false;
    if (!onTheDisplay([&] { shown = presenter_->present(rects); })) return false;
    if (shown) return true;
    redrawDue_ = true;
    return false;
}

bool SdlWindow::redrawWhole(const DisplaySurface& surface) {
    const PixelTarget& target = presenter_->target();
    colours_ = mappedPalette(surface.palette());
    fillTarget(target, presenter_->pixelOf(0, 0, 0));
    drawRegion(surface.attributes(), colours_, wholeSurface(), layout_, target);
    *shown_ = surface.attributes();
    const SDL_Rect whole{0, 0, target.width, target.height};
    if (!present(std::span(&whole, 1))) return false;
    redrawDue_ = false;
    return true;
}

bool SdlWindow::redrawSurface(const DisplaySurface& surface) {
    colours_ = mappedPalette(surface.palette());
    const DirtyRegion area =
        drawRegion(surface.attributes(), colours_, wholeSurface(), layout_, presenter_->target());
    *shown_ = surface.attributes();
    if (area.empty()) return false;
    const SDL_Rect rect = rectOf(area);
    return present(std::span(&rect, 1));
}

bool SdlWindow::redrawTiles(const DisplaySurface& surface, const ChangedSpans& tiles) {
    const PixelTarget& target = presenter_->target();
    const ChangedSpans converted =
        drawChangedPixels(surface.attributes(), *shown_, colours_, tiles, layout_, target);
    collectTileRuns(converted, runs_);
    rects_.clear();
    for (const DirtyRegion& run : runs_) {
        const DirtyRegion area = windowArea(visiblePart(run, layout_, target), layout_);
        if (!area.empty()) rects_.push_back(rectOf(area));
    }
    if (rects_.empty()) return false;
    return present(rects_);
}

void SdlWindow::toggleFullscreen() {
    if (window_ == nullptr) return;
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    onTheDisplay([&] {
        SDL_SetWindowFullscreen(window_,
                                fullscreen ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    });
    redrawDue_ = true;
}
