// The window's refresh on SDL's dummy video driver: what a refresh presents and when it presents
// nothing at all.

#include "platform/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/display_surface.h"

namespace {

class DummyWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) previousDriver = driver;
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        surface.open();
        window.open();
        ASSERT_TRUE(window.isOpen());
    }
    void TearDown() override {
        window.close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (previousDriver.empty()) ::unsetenv("SDL_VIDEODRIVER");
        else ::setenv("SDL_VIDEODRIVER", previousDriver.c_str(), 1);
    }

    std::string previousDriver;
    DisplaySurface surface;
    SdlWindow window;
};

TEST_F(DummyWindow, PresentsTheFirstRefreshAndThenOnlyChanges) {
    EXPECT_TRUE(window.refresh(surface));
    EXPECT_FALSE(window.refresh(surface)) << "presented with nothing changed";
    surface.setPixel(PointI{5, 5}, 3);
    EXPECT_TRUE(window.refresh(surface));
    EXPECT_TRUE(surface.dirtyRegion().empty()) << "the change record was not taken";
    EXPECT_FALSE(window.refresh(surface));
}

TEST_F(DummyWindow, APaletteChangeOrLostContentsPresentAgain) {
    window.refresh(surface);
    surface.setPalette(3, 63);
    EXPECT_TRUE(window.refresh(surface));
    EXPECT_FALSE(surface.paletteChanged());
    EXPECT_FALSE(window.refresh(surface));
    window.invalidate();
    EXPECT_TRUE(window.refresh(surface));
    EXPECT_FALSE(window.refresh(surface));
}

TEST(SdlWindowClosed, RefreshesNothing) {
    DisplaySurface surface;
    surface.open();
    SdlWindow window;
    EXPECT_FALSE(window.isOpen());
    EXPECT_FALSE(window.refresh(surface));
}

}  // namespace
