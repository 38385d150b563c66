// The window's refresh on SDL's dummy video driver: what a refresh presents and when it presents
// nothing at all.

#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/display_surface.h"
#include "platform/sdl/window_pixels.h"

namespace {

// Gives each test an open surface and an open window on the dummy driver. The driver variable must
// be set before SDL's video starts, as SDL reads it then, and the old value is put back at the
// end.
class DummyWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Stays empty when the variable was not set, which TearDown takes as the sign to remove it
        // again.
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) previousDriver = driver;
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        surface.open();
        window.open();
        ASSERT_TRUE(window.isOpen());
    }
    void TearDown() override {
        // The window has to go before the video subsystem it belongs to is shut down.
        window.close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (previousDriver.empty())
            ::unsetenv("SDL_VIDEODRIVER");
        else
            ::setenv("SDL_VIDEODRIVER", previousDriver.c_str(), 1);
    }

    std::string previousDriver;
    DisplaySurface surface;
    SdlWindow window;
};

TEST_F(DummyWindow, PresentsTheFirstRefreshAndThenOnlyChanges) {
    // refresh returns whether it presented anything. The first call does so although the test has
    // drawn nothing yet.
    EXPECT_TRUE(window.refresh(surface));
    EXPECT_FALSE(window.refresh(surface)) << "presented with nothing changed";
    surface.setPixel(PointI{5, 5}, 3);
    EXPECT_TRUE(window.refresh(surface));
    // A refresh takes the surface's record of changes and leaves it empty, which is why the next
    // call has nothing to present.
    EXPECT_TRUE(surface.changes().tiles().empty()) << "the change record was not taken";
    EXPECT_FALSE(window.refresh(surface));
}

TEST_F(DummyWindow, APaletteChangeOrLostContentsPresentAgain) {
    window.refresh(surface);
    // No pixel has been drawn in attribute 3, yet the palette change alone is enough for a new
    // present.
    surface.setPalette(3, 63);
    EXPECT_TRUE(window.refresh(surface));
    EXPECT_FALSE(surface.changes().paletteChanged());
    EXPECT_FALSE(window.refresh(surface));
    // Nothing on the surface changes here; the window itself is told that its contents are lost.
    window.invalidate();
    EXPECT_TRUE(window.refresh(surface));
    EXPECT_FALSE(window.refresh(surface));
}

// The colour the window shows at one of its pixels.
std::array<std::uint8_t, 3> windowColour(SDL_Window* window, int x, int y) {
    // Fetched anew on each call, because SDL's window surface becomes invalid when the window is
    // resized.
    SDL_Surface* pixels = SDL_GetWindowSurface(window);
    const int bytes = pixels->format->BytesPerPixel;
    std::uint32_t value = 0;
    // Rows are pitch bytes apart, which can be more than width times the pixel size. The pixel is
    // copied out as raw bytes, and SDL_GetRGB then decodes it by the surface's own format.
    std::memcpy(&value, static_cast<const std::uint8_t*>(pixels->pixels) + y * pixels->pitch + x * bytes,
                static_cast<std::size_t>(bytes));
    std::array<std::uint8_t, 3> rgb{};
    SDL_GetRGB(value, pixels->format, &rgb[0], &rgb[1], &rgb[2]);
    return rgb;
}

std::array<std::uint8_t, 3> shown(const Rgb6& entry) {
    return {shownComponent(entry.red), shownComponent(entry.green), shownComponent(entry.blue)};
}

TEST_F(DummyWindow, DrawsTheSurfaceAtTheWholeScaleThatFitsWithBlackAround) {
    surface.fillBox(PointI{0, 0}, PointI{639, 479}, 1);
    surface.setPixel(PointI{0, 0}, 4);
    surface.setPixel(PointI{639, 479}, 14);
    // Twice over with 10 columns and 20 rows to spare: the surface starts at (10, 20).
    SDL_SetWindowSize(window.sdlWindow(), 1300, 1000);
    ASSERT_TRUE(window.refresh(surface));
    const auto& palette = surface.palette();
    const std::array<std::uint8_t, 3> black{0, 0, 0};
    EXPECT_EQ(windowColour(window.sdlWindow(), 9, 20), black);
    EXPECT_EQ(windowColour(window.sdlWindow(), 10, 19), black);
    // Surface pixel (0, 0) covers window columns 10 and 11 and rows 20 and 21, so both ends of its
    // block are checked; column 12 already belongs to the next pixel.
    EXPECT_EQ(windowColour(window.sdlWindow(), 10, 20), shown(palette[4]));
    EXPECT_EQ(windowColour(window.sdlWindow(), 11, 21), shown(palette[4]));
    EXPECT_EQ(windowColour(window.sdlWindow(), 12, 20), shown(palette[1]));
    // The last surface pixel ends at 10 + 1279 = 1289 and 20 + 959 = 979; one step further is
    // border.
    EXPECT_EQ(windowColour(window.sdlWindow(), 1289, 979), shown(palette[14]));
    EXPECT_EQ(windowColour(window.sdlWindow(), 1290, 979), black);
    EXPECT_EQ(windowColour(window.sdlWindow(), 1289, 980), black);

    // One pixel and one palette entry change together, and a single refresh must show both,
    // including the new colour on pixels that were not drawn again.
    surface.setPixel(PointI{100, 100}, 13);
    surface.setPalette(1, 63);
    ASSERT_TRUE(window.refresh(surface));
    // The border plus 2 x 100, plus 1 for the second column and row of the pixel's block.
    EXPECT_EQ(windowColour(window.sdlWindow(), 10 + 200 + 1, 20 + 200 + 1), shown(palette[13]));
    EXPECT_EQ(windowColour(window.sdlWindow(), 12, 20), shown(Rgb6{63, 0, 0}))
        << "the palette change is not shown";
    EXPECT_EQ(windowColour(window.sdlWindow(), 9, 20), black);
}

TEST_F(DummyWindow, ASmallChangeRedrawsOnlyItsTile) {
    // Uses up the first full present, so that the next refresh has only the one pixel to deal
    // with.
    window.refresh(surface);
    surface.setPixel(PointI{100, 100}, 13);
    // Paint over what the window shows elsewhere: a refresh of one change must leave it alone.
    SDL_Surface* pixels = SDL_GetWindowSurface(window.sdlWindow());
    const SDL_Rect stray{300, 300, 4, 4};
    SDL_FillRect(pixels, &stray, SDL_MapRGB(pixels->format, 1, 2, 3));
    ASSERT_TRUE(window.refresh(surface));
    const auto& palette = surface.palette();
    // Window and surface coordinates are the same here, so the test counts on the window opening
    // at scale 1 without a border.
    EXPECT_EQ(windowColour(window.sdlWindow(), 100, 100), shown(palette[13]));
    EXPECT_EQ(windowColour(window.sdlWindow(), 101, 100), shown(palette[0]));
    // The stray colour survives only if the refresh neither clears the window nor redraws the tile
    // around (301, 301).
    EXPECT_EQ(windowColour(window.sdlWindow(), 301, 301), (std::array<std::uint8_t, 3>{1, 2, 3}));
}

// A window that was never opened accepts a refresh and reports that nothing was presented, even
// without SDL's video started by the test.
TEST(SdlWindowClosed, RefreshesNothing) {
    DisplaySurface surface;
    surface.open();
    SdlWindow window;
    EXPECT_FALSE(window.isOpen());
    EXPECT_FALSE(window.refresh(surface));
}

}  // namespace
