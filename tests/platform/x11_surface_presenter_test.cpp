// The window's pixels on a private X server, held to what they promise the server: SDL's window
// surface kept off OpenGL, its shared image written only once the server has read the last frame
// from it, and every shared segment given back to the server when its image goes. Xvfb
// reads shared memory at once, so a write too early never shows on its screen: what is checked is
// what the server has answered and which segments it still holds.

// GoogleTest before Xlib, whose macros (None, Bool) would rename GoogleTest's own names.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_surface_presenter.h"
#include "support/xvfb_server.h"

namespace {

// The shared-memory segments this process made that still exist: one the server has not let go
// of lingers after we have detached and removed it.
int segmentsOfOurs() {
    shm_info info{};
    const int highest = shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds*>(&info));
    int count = 0;
    for (int index = 0; index <= highest; ++index) {
        shmid_ds segment{};
        if (shmctl(index, SHM_STAT, &segment) >= 0 && segment.shm_cpid == getpid()) ++count;
    }
    return count;
}

// SDL's video on the X server, with a window of the surface's size.
class X11WindowOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.available()) GTEST_SKIP() << "Xvfb is not installed";
        ::setenv("DISPLAY", x.display().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("presenters", 0, 0, 640, 480, SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE) << SDL_GetError();
        display = info.info.x11.display;
    }
    void TearDown() override {
        presenter.reset();
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ::unsetenv("SDL_VIDEODRIVER");
    }

    XvfbServer x{"1024x768x24"};
    SDL_Window* window = nullptr;
    Display* display = nullptr;
    std::unique_ptr<SdlSurfacePresenter> presenter;
};

TEST_F(X11WindowOnXvfb, SdlsWindowSurfaceIsKeptOffOpenGl) {
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    SdlSurfacePresenter::prepare();
    const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    ASSERT_NE(hint, nullptr) << "no hint for the " << SDL_GetCurrentVideoDriver() << " driver";
    EXPECT_STREQ(hint, "0");
}

// However many rectangles a frame has, the pixels are handed out again only after the server has
// answered for the last request that reads them.
TEST_F(X11WindowOnXvfb, ThePixelsAreWrittenAgainOnlyAfterTheServerReadTheFrame) {
    SdlSurfacePresenter::prepare();
    presenter = std::make_unique<SdlSurfacePresenter>(window);
    ASSERT_EQ(presenter->fetch(), WindowPresenter::Pixels::New) << SDL_GetError();
    const std::vector<SDL_Rect> frames[] = {
        {{0, 0, 640, 480}},
        {{1, 1, 1, 1}},
        {{0, 0, 16, 1}, {100, 200, 32, 2}, {600, 470, 40, 10}},
    };
    for (int round = 0; round < 3; ++round) {
        for (const auto& rects : frames) {
            ASSERT_TRUE(presenter->present(rects));
            const unsigned long lastRead = XNextRequest(display) - 1;
            ASSERT_EQ(presenter->fetch(), WindowPresenter::Pixels::Kept);
            EXPECT_GE(XLastKnownRequestProcessed(display), lastRead)
                << "the pixels were handed out before the server had read a frame of " << rects.size()
                << " rectangles";
        }
    }
}

// What the server holds once the image is made again at a new size, and once it is gone.
struct SegmentCase {
    const char* name;
    int width;  // the window's new size; 0 for the window's close
    int height;
    int segmentsLeft;
};

class X11ShmSegmentsOnXvfb : public X11WindowOnXvfb, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(X11ShmSegmentsOnXvfb, AreGivenBackToTheServerWithTheirImage) {
    const SegmentCase& c = GetParam();
    const int before = segmentsOfOurs();
    SdlSurfacePresenter::prepare();
    presenter = std::make_unique<SdlSurfacePresenter>(window);
    ASSERT_EQ(presenter->fetch(), WindowPresenter::Pixels::New) << SDL_GetError();
    ASSERT_EQ(segmentsOfOurs(), before + 1) << "no shared image on a local server";
    const SDL_Rect whole{0, 0, 640, 480};
    ASSERT_TRUE(presenter->present(std::span(&whole, 1)));
    if (c.width == 0) {
        // SDL's window surface is the window's own, and goes with it, as the window's close does.
        presenter.reset();
        SDL_DestroyWindow(window);
        window = nullptr;
    } else {
        for (int size = 1; size <= 3; ++size) {
            SDL_SetWindowSize(window, c.width + size, c.height + size);
            ASSERT_EQ(presenter->fetch(), WindowPresenter::Pixels::New);
            const SDL_Rect part{0, 0, 64, 48};
            ASSERT_TRUE(presenter->present(std::span(&part, 1)));
        }
    }
    EXPECT_EQ(segmentsOfOurs(), before + c.segmentsLeft) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Ends, X11ShmSegmentsOnXvfb,
                         ::testing::Values(SegmentCase{"ResizedThreeTimes", 800, 600, 1},
                                           SegmentCase{"Closed", 0, 0, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
