// Videos for a store page: the picture scaled by nearest neighbour and centred in a larger frame,
// read back from the file with ffmpeg. A one-pixel detail of the surface must still show in its
// own colour at that size, not washed into its neighbours'.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "capture/capture_rig.h"
#include "support/png_reader.h"

namespace {

namespace fs = std::filesystem;
using Rgb = std::array<int, 3>;

// A tick of the orbit scene, with the picture faded in and its dots about it.
constexpr int shownTick = 200;

struct VideoCase {
    const char* name;
    std::vector<std::string> options;
    int width;  // of the frame
    int height;
    int pictureWidth;
    int left;  // the picture's place in the frame
    int top;
};
void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }

class VideoSize : public ::testing::TestWithParam<VideoCase> {
protected:
    void SetUp() override {
        if (!rig.ready()) GTEST_SKIP() << rig.missing();
        if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    }
    CaptureRig rig;
};

// Frame `index` of the video as rgb24, read by ffmpeg itself.
std::vector<std::uint8_t> decodedFrame(const fs::path& video, int index, const fs::path& out) {
    const std::string command = "ffmpeg -v error -y -i '" + video.string() + "' -vf 'select=eq(n\\," +
                                std::to_string(index) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" +
                                out.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    return readBytes(out);
}

int distance(const Rgb& a, const Rgb& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

Rgb colourAt(const DecodedFrame& frame, int x, int y) {
    const auto& entry = frame.palette[frame.at(x, y)];
    return {entry[0], entry[1], entry[2]};
}

// Pixels one pixel wide: both neighbours across them, left and right or above and below, are of
// another colour (the picture's red dither and outlines, a star, a dot).
bool oneWide(const DecodedFrame& frame, int x, int y) {
    const Rgb own = colourAt(frame, x, y);
    const auto other = [&](int dx, int dy) { return distance(own, colourAt(frame, x + dx, y + dy)) >= 90; };
    return (other(-1, 0) && other(1, 0)) || (other(0, -1) && other(0, 1));
}

std::vector<std::pair<int, int>> details(const DecodedFrame& frame) {
    std::vector<std::pair<int, int>> found;
    for (int y = 1; y + 1 < frame.height; ++y)
        for (int x = 1; x + 1 < frame.width; ++x)
            if (oneWide(frame, x, y)) found.emplace_back(x, y);
    return found;
}

TEST_P(VideoSize, ThePictureIsScaledCentredAndKeepsItsOnePixelDetails) {
    const VideoCase& c = GetParam();
    std::vector<std::string> arguments{
        "--clock",  "43200",  "--keys",  "2,2000", "--until", std::to_string(shownTick + 1),
        "--frames", "frames", "--video", "v.mp4"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ChildResult result = rig.capture(arguments);
    ASSERT_EQ(result.status, 0) << result.output;

    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", shownTick);
    const auto surface = readFrameFile(rig.top() / "frames" / name);
    ASSERT_TRUE(surface);
    const std::vector<std::uint8_t> video = decodedFrame(rig.top() / "v.mp4", shownTick, rig.top() / "f.rgb");
    ASSERT_EQ(video.size(), static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) * 3)
        << "not a frame of " << c.width << " x " << c.height;
    const auto shown = [&](int x, int y) {
        const std::size_t at =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x)) *
            3;
        return Rgb{video[at], video[at + 1], video[at + 2]};
    };
    // Around the picture, black.
    EXPECT_LT(distance(shown(0, 0), {0, 0, 0}), 12);
    EXPECT_LT(distance(shown(c.width - 1, c.height - 1), {0, 0, 0}), 12);

    const std::vector<std::pair<int, int>> found = details(*surface);
    ASSERT_GE(found.size(), 100u) << "the frame has too few one-pixel details to look at";
    const double scale = static_cast<double>(c.pictureWidth) / surface->width;
    int washedOut = 0;
    for (const auto& [x, y] : found) {
        // The middle of the block the pixel became.
        const int videoX = c.left + static_cast<int>((x + 0.5) * scale);
        const int videoY = c.top + static_cast<int>((y + 0.5) * scale);
        const Rgb seen = shown(videoX, videoY);
        // Nearer its own colour than any neighbour's, and near it: 4:2:0 would give it half its
        // neighbours' colour.
        const Rgb colour = colourAt(*surface, x, y);
        const int own = distance(seen, colour);
        bool kept = own < 40;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Rgb neighbour = colourAt(*surface, x + dx, y + dy);
                if (distance(colour, neighbour) >= 90 && distance(seen, neighbour) <= own) kept = false;
            }
        if (!kept) ++washedOut;
    }
    EXPECT_EQ(washedOut, 0) << "of " << found.size() << " one-pixel details";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoSize,
    ::testing::Values(
        VideoCase{"ScaleTwo", {"--scale", "2"}, 1280, 960, 1280, 0, 0},
        VideoCase{"StorePageSize", {"--size", "1920x1080"}, 1920, 1080, 1440, 240, 0},
        VideoCase{
            "ScaleTwoInAStorePageFrame", {"--scale", "2", "--size", "1920x1080"}, 1920, 1080, 1280, 320, 60},
        VideoCase{"WideFrameForTheSurface", {"--scale", "1", "--size", "800x600"}, 800, 600, 640, 80, 60}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
