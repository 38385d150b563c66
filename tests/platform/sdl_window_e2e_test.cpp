// The SDL platform's window in a private X server: what the screen shows after a refresh, after
// a palette change and after a small drawing, and the window's size on a 1280 x 1024 desktop.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "display/display_surface.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/window_pixels.h"
#include "support/xvfb_server.h"

namespace {

using Colour = std::array<std::uint8_t, 3>;

// Expected colours go through shownComponent, so a six-bit palette entry can be compared with the
// eight-bit colours of a screenshot.
Colour shown(const Rgb6& entry) {
    return {shownComponent(entry.red), shownComponent(entry.green), shownComponent(entry.blue)};
}

// A known surface: four quadrants of attributes 1, 4, 10, 14 and a white square in the middle.
void drawPattern(DisplaySurface& surface) {
    // Both corners of a box are filled, so the quadrants meet without a gap or an overlap. The
    // white square comes last because it covers the inner corner of all four: columns 310 to 329
    // and rows 230 to 249.
    surface.fillBox(PointI{0, 0}, PointI{319, 239}, 1);
    surface.fillBox(PointI{320, 0}, PointI{639, 239}, 4);
    surface.fillBox(PointI{0, 240}, PointI{319, 479}, 10);
    surface.fillBox(PointI{320, 240}, PointI{639, 479}, 14);
    surface.fillBox(PointI{310, 230}, PointI{329, 249}, 15);
}

class SdlWindowOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here returns from SetUp, and the test body does not run.
        if (!x.available()) GTEST_SKIP() << "Xvfb is not installed";
        ::setenv("DISPLAY", x.display().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        surface.open();
        // The pattern is on the surface before the display opens, so each test starts from the
        // same picture.
        drawPattern(surface);
        platform.connect(checkFlag);
        platform.openDisplay(surface);
        const auto id = x.findWindow("platform_tests", 30000);
        ASSERT_TRUE(id) << "no window appeared";
        window = *id;
        // The position and size are read once; screenAt relies on the window staying where it is
        // for the rest of the test.
        const auto found = x.windowGeometry(window);
        ASSERT_TRUE(found);
        geometry = *found;
    }

    // The screen pixel that shows surface pixel (sx, sy), the surface centred in the window.
    std::optional<Colour> screenAt(const Screenshot& shot, int sx, int sy) const {
        const int scale = largestIntegerScale(geometry.width, geometry.height);
        const int left = geometry.x + (geometry.width - DisplaySurface::width * scale) / 2;
        const int top = geometry.y + (geometry.height - DisplaySurface::height * scale) / 2;
        // Half a scale is added to sample inside the block of screen pixels that one surface pixel
        // covers, away from its top left edge. At scale 2, surface pixel 100 covers offsets 200
        // and 201, and 201 is read.
        const int column = left + sx * scale + scale / 2;
        const int row = top + sy * scale + scale / 2;
        // A window may reach beyond the screen, so such a point is reported as missing instead of
        // being read outside the screenshot.
        if (column < 0 || row < 0 || column >= shot.width || row >= shot.height) return std::nullopt;
        return shot.at(column, row);
    }

    // The position is in surface pixels; screenAt turns it into a screen position.
    struct Probe {
        int x;
        int y;
        Colour expected;
    };

    // Lets the platform refresh on its retrace ticks until the screen shows every probe, or
    // gives up after about five seconds: the X server draws on its own time.
    ::testing::AssertionResult screenShows(const std::vector<Probe>& probes) {
        std::string mismatch = "no screenshot";
        // 50 attempts of 6 ticks are 300 ticks, about five seconds at 60 a second.
        for (int attempt = 0; attempt < 50; ++attempt) {
            for (int tick = 0; tick < 6; ++tick) {
                platform.waitForRetrace(surface);
                platform.service(surface);
            }
            const auto shot = x.screenshot();
            // A failed screenshot uses up an attempt but keeps the last mismatch text for the
            // final report.
            if (!shot) continue;
            // Starts afresh for each screenshot, so a failure describes only the last one that was
            // taken. Every wrong probe is added to the text, and text left empty means that all of
            // them matched.
            mismatch.clear();
            for (const Probe& probe : probes) {
                const std::optional<Colour> seen = screenAt(*shot, probe.x, probe.y);
                if (!seen) {
                    std::ostringstream text;
                    text << "(" << probe.x << ", " << probe.y << ") lies off the " << shot->width << " x "
                         << shot->height << " screen for the window at " << geometry.x << "," << geometry.y
                         << " of " << geometry.width << " x " << geometry.height << "; ";
                    mismatch += text.str();
                    continue;
                }
                const Colour got = *seen;
                if (got != probe.expected) {
                    std::ostringstream text;
                    // The int{} conversions make the components print as numbers; a uint8_t would
                    // be written as a character.
                    text << "(" << probe.x << ", " << probe.y << ") shows " << int{got[0]} << ","
                         << int{got[1]} << "," << int{got[2]} << " instead of " << int{probe.expected[0]}
                         << "," << int{probe.expected[1]} << "," << int{probe.expected[2]} << "; ";
                    mismatch += text.str();
                }
            }
            if (mismatch.empty()) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << mismatch;
    }

    // Reads the surface's palette at the moment of the call, so the result follows earlier
    // setPalette calls.
    Colour entry(int attribute) const {
        return shown(surface.palette()[static_cast<std::size_t>(attribute)]);
    }

    // Members are destroyed in reverse order, so the platform goes before the surface and flag it
    // was given, and the X server it draws on goes last. Keep the server first and the platform
    // after the flag and surface.
    XvfbServer x{"1280x1024x24"};
    std::atomic<bool> checkFlag{false};
    DisplaySurface surface;
    SdlPlatform platform;
    std::string window;
    WindowGeometry geometry;
};

TEST_F(SdlWindowOnXvfb, OpensAtTheLargestWholeScaleThatFitsTheDesktop) {
    // 1280 / 640 and 1024 / 480 both give 2 in whole numbers, so the window is 2 x 640 by 2 x 480.
    EXPECT_EQ(geometry.width, 1280);
    EXPECT_EQ(geometry.height, 960);
}

TEST_F(SdlWindowOnXvfb, ShowsEachAttributeInItsPaletteColour) {
    EXPECT_TRUE(screenShows({{0, 0, entry(1)},
                             {639, 0, entry(4)},
                             {0, 479, entry(10)},
                             {639, 479, entry(14)},
                             {160, 120, entry(1)},
                             {319, 239, entry(15)},
                             {309, 229, entry(1)},
                             {330, 250, entry(14)}}));
}

TEST_F(SdlWindowOnXvfb, APaletteChangeRecoloursWhatWasDrawnBefore) {
    // Waits until the old colour is really on the screen; otherwise the new palette might be in
    // place before the first picture, and no recolouring would be tested.
    ASSERT_TRUE(screenShows({{500, 100, entry(4)}}));
    // The value packs red + 256 * green + 65536 * blue, each from 0 to 63, so this is red 63,
    // green 32, blue 0.
    surface.setPalette(4, 63 + 256 * 32);  // orange
    surface.setPalette(10, 65536 * 50);    // dark blue
    // The changed colours are written out instead of taken from entry(), so the unpacking done by
    // setPalette is checked too. Nothing is drawn again in between.
    EXPECT_TRUE(screenShows(
        {{500, 100, shown(Rgb6{63, 32, 0})}, {100, 400, shown(Rgb6{0, 0, 50})}, {100, 100, entry(1)}}));
}

TEST_F(SdlWindowOnXvfb, ASmallDrawingShowsAndLeavesTheRestAsItWas) {
    ASSERT_TRUE(screenShows({{100, 100, entry(1)}}));
    // Covers columns 100 to 103 and rows 100 to 101. The probes below take both of its corners and
    // the nearest pixels to the right and underneath.
    surface.fillBox(PointI{100, 100}, PointI{103, 101}, 13);
    surface.setPixel(PointI{600, 470}, 0);
    EXPECT_TRUE(screenShows({{100, 100, entry(13)},
                             {103, 101, entry(13)},
                             {104, 101, entry(1)},
                             {100, 102, entry(1)},
                             {600, 470, entry(0)},
                             {601, 470, entry(14)},
                             {639, 0, entry(4)}}));
}

}  // namespace
