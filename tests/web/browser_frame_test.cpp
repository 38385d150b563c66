// The canvas's pixels: what the browser platform converts and hands the page at a refresh.

#include "platform/browser/browser_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/shown_colour.h"

namespace {

std::vector<std::pair<int, int>> rowsOf(const std::vector<RowRun>& runs) {
    std::vector<std::pair<int, int>> rows;
    for (const RowRun& run : runs) rows.emplace_back(run.firstRow, run.lastRow);
    return rows;
}

// The RGBA bytes of one canvas pixel.
std::array<std::uint8_t, 4> pixelAt(const BrowserFrame& frame, int x, int y) {
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), frame.rgba() + (y * DisplaySurface::width + x) * BrowserFrame::bytesPerPixel,
                4);
    return bytes;
}

// Takes the expected bytes from the display's own component conversion, so a comparison with it
// checks which palette entry a pixel got, with alpha 255.
std::array<std::uint8_t, 4> shown(const Rgb6& colour) {
    return {shownComponent(colour.red), shownComponent(colour.green), shownComponent(colour.blue), 255};
}

class BrowserFrameTest : public ::testing::Test {
protected:
    // Uses up the first refresh, which reports every row, so that each test sees only the changes
    // it makes itself.
    void SetUp() override {
        surface.open();
        frame.update(surface);
    }
    DisplaySurface surface;
    BrowserFrame frame;
};

}  // namespace

TEST(BrowserFrame, TheFirstRefreshConvertsEveryRowInThePalettesColours) {
    DisplaySurface surface;
    surface.open();
    surface.setPixel(PointI{5, 7}, 9);
    BrowserFrame frame;
    // One run covers the whole canvas, both ends included, although a single pixel was set.
    EXPECT_EQ(rowsOf(frame.update(surface)), (std::vector<std::pair<int, int>>{{0, 479}}));
    EXPECT_EQ(pixelAt(frame, 5, 7), shown(surface.palette()[9]));
    EXPECT_EQ(pixelAt(frame, 639, 479), shown(surface.palette()[0]));
}

TEST_F(BrowserFrameTest, OnlyTheRowsThatChangedAreConvertedAndHandedOnInRuns) {
    EXPECT_TRUE(frame.update(surface).empty());
    surface.setPixel(PointI{100, 10}, 12);
    surface.setPixel(PointI{600, 11}, 12);
    surface.setPixel(PointI{3, 300}, 14);
    // Rows 10 and 11 touch, so they share a run even though their pixels are 500 columns apart;
    // row 300 gets its own.
    EXPECT_EQ(rowsOf(frame.update(surface)), (std::vector<std::pair<int, int>>{{10, 11}, {300, 300}}));
    EXPECT_EQ(pixelAt(frame, 600, 11), shown(surface.palette()[12]));
    EXPECT_EQ(pixelAt(frame, 3, 300), shown(surface.palette()[14]));
    // The refresh before has used up the changes, so nothing is left to hand on.
    EXPECT_TRUE(frame.update(surface).empty());
}

TEST_F(BrowserFrameTest, APaletteChangeConvertsEveryRowInTheNewColours) {
    // The low byte is red, 63, and the next is green, 21; blue stays 0.
    surface.setPalette(0, 63 + 256 * 21);  // attribute 0 becomes orange
    EXPECT_EQ(rowsOf(frame.update(surface)), (std::vector<std::pair<int, int>>{{0, 479}}));
    // Written as plain numbers, which also checks the conversion itself: 63 becomes 255 and 21
    // becomes 85.
    EXPECT_EQ(pixelAt(frame, 320, 240), (std::array<std::uint8_t, 4>{255, 85, 0, 255}));
}
