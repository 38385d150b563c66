// The real intro's window pixel for pixel against the capture tool's frames of the same moment:
// on the usual X server, where the pixels are shared with it; without the MIT-SHM extension,
// where they travel in the requests; and on a 16-bit visual, where each colour is cut to the
// visual's bits. The star scene without stars is still between its credit lines, one a second,
// so a screenshot shows exactly one frame.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/built_files.h"
#include "support/child_process.h"
#include "support/png_reader.h"
#include "support/temporary_directory.h"
#include "support/xvfb_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string binDir() { return builtProgramsFolder().string(); }

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;
constexpr int ticksPerSecond = 60;
constexpr int capturedTicks = 600;  // the scene's first ten seconds
constexpr int captureEvery = 15;

using Rgb = std::array<std::uint8_t, 3>;

struct ServerCase {
    const char* name;
    const char* screen;
    std::vector<std::string> arguments;
    // What xdpyinfo must show of the server, and what it must not ("" for nothing).
    const char* xdpyinfoShows;
    const char* xdpyinfoLacks;
    std::array<int, 3> bits;  // of red, green and blue on the visual
};

void PrintTo(const ServerCase& server, std::ostream* out) { *out << server.name; }

// A frame of the capture tool: the tick it shows and its colours.
struct CapturedFrame {
    int tick = 0;
    std::vector<Rgb> pixels;
    bool blank = true;
};

// A colour as the visual keeps it: the top bits of each 8-bit component. SDL maps a colour to
// the visual by cutting the low bits, and a screenshot widens them again in its own way, which
// leaves the top bits as they were.
Rgb onVisual(Rgb colour, const std::array<int, 3>& bits) {
    for (std::size_t c = 0; c < 3; ++c) colour[c] = static_cast<std::uint8_t>(colour[c] >> (8 - bits[c]));
    return colour;
}

void prepareFolder(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path demo = fs::path(binDir()).parent_path() / "demo";
    for (const char* name : {"obli.fnt", "mermer.bsv", "ruk"}) fs::copy_file(demo / name, folder / name);
    const std::string settings =
        binDir() + "/zarizuda-assets settings '" + (folder / "ruk.set").string() + "' 0 --force >/dev/null";
    ASSERT_EQ(std::system(settings.c_str()), 0);
}

std::vector<CapturedFrame> captureFrames(const fs::path& top, const std::array<int, 3>& bits) {
    const fs::path frames = top / "frames";
    const ChildResult result =
        runChild(binDir() + "/zarizuda-capture",
                 {"--dir", "run", "--frames", "frames", "--every", std::to_string(captureEvery), "--until",
                  std::to_string(capturedTicks)},
                 {.directory = top});
    EXPECT_EQ(result.status.value_or(-1), 0) << result.output;
    std::vector<CapturedFrame> captured;
    for (int tick = captureEvery; tick <= capturedTicks; tick += captureEvery) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", tick);
        const std::optional<DecodedFrame> frame = readFrameFile(frames / name);
        if (!frame || frame->width != frameWidth || frame->height != frameHeight) {
            ADD_FAILURE() << "no frame " << name;
            continue;
        }
        CapturedFrame shown{tick, {}, true};
        shown.pixels.reserve(frame->indices.size());
        for (const std::uint8_t index : frame->indices) {
            shown.pixels.push_back(onVisual(frame->palette[index], bits));
            shown.blank = shown.blank && shown.pixels.back() == shown.pixels.front();
        }
        captured.push_back(std::move(shown));
    }
    return captured;
}

std::optional<std::array<int, 2>> windowPlace(const XvfbServer& x, const std::string& window) {
    const auto geometry = x.windowGeometry(window);
    if (!geometry || geometry->width != frameWidth || geometry->height != frameHeight) return std::nullopt;
    return std::array<int, 2>{geometry->x, geometry->y};
}

// The pixels of the screenshot that differ from the frame, the window at (left, top).
int differences(const Screenshot& shot, int left, int top, const CapturedFrame& frame,
                const std::array<int, 3>& bits) {
    int count = 0;
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x)
            if (onVisual(shot.at(left + x, top + y), bits) !=
                frame.pixels[static_cast<std::size_t>(y * frameWidth + x)])
                ++count;
    return count;
}

class IntroScreenOnXvfb : public ::testing::TestWithParam<ServerCase> {};

TEST_P(IntroScreenOnXvfb, AStillMomentOfTheStarSceneIsTheCapturedFrame) {
    const ServerCase& server = GetParam();
    XvfbServer x(server.screen, server.arguments);
    if (!x.available()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string description = x.outputOf("xdpyinfo -queryExtensions");
    if (server.xdpyinfoShows[0] != '\0') {
        ASSERT_NE(description.find(server.xdpyinfoShows), std::string::npos) << description;
    }
    if (server.xdpyinfoLacks[0] != '\0') {
        ASSERT_EQ(description.find(server.xdpyinfoLacks), std::string::npos) << "the server has it";
    }

    TemporaryDirectory dir;
    prepareFolder(dir / "run");
    const std::vector<CapturedFrame> frames = captureFrames(dir.path(), server.bits);
    ASSERT_FALSE(frames.empty());

    ChildProcess intro(binDir() + "/zarizuda", {},
                       {.directory = dir / "run",
                        .environment = {{"DISPLAY", x.display()}, {"SDL_AUDIODRIVER", "dummy"}},
                        .unset = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}});
    const auto window = x.findWindow("zarizuda", 30000);
    ASSERT_TRUE(window) << "no window appeared";
    const auto shown = std::chrono::steady_clock::now();
    const auto place = windowPlace(x, *window);
    ASSERT_TRUE(place) << "the window is not 640 x 480";
    const auto [left, top] = *place;

    // The frame of the moment a screenshot began: the intro's tick is the window's age at the
    // least, later by what it took to find the window, and its credit lines last a second.
    std::string nearest = "no screenshot";
    int fewest = frameWidth * frameHeight + 1;
    while (fewest > 0 && std::chrono::steady_clock::now() - shown < 8s) {
        const auto age =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown);
        const int tick = static_cast<int>(age.count() * ticksPerSecond / 1000);
        const std::optional<Screenshot> shot = x.screenshot();
        if (!shot) continue;
        for (const CapturedFrame& frame : frames) {
            if (frame.blank || frame.tick < tick - ticksPerSecond || frame.tick > tick + 3 * ticksPerSecond)
                continue;
            const int count = differences(*shot, left, top, frame, server.bits);
            if (count < fewest) {
                fewest = count;
                nearest = std::to_string(count) + " pixels differ from the frame of tick " +
                          std::to_string(frame.tick) + " in a screenshot at tick " + std::to_string(tick);
            }
        }
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(fewest, 0) << "no screenshot showed a captured frame exactly: at the nearest, " << nearest;
    intro.signal(SIGTERM);
    EXPECT_EQ(intro.waitFor(10s).value_or(-1), 143) << "the intro did not end on SIGTERM";
}

INSTANTIATE_TEST_SUITE_P(
    Servers, IntroScreenOnXvfb,
    ::testing::Values(
        ServerCase{"SharedMemory", "1024x768x24", {}, "MIT-SHM", "", {8, 8, 8}},
        ServerCase{"WithoutSharedMemory", "1024x768x24", {"-extension", "MIT-SHM"}, "", "MIT-SHM", {8, 8, 8}},
        ServerCase{
            "SixteenBitVisual", "1024x768x16", {}, "depth of root window:    16 planes", "", {5, 6, 5}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
