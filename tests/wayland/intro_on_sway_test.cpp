// The real intro on native Wayland, in a private sway compositor on its headless back-end: the
// credit line on the screen pixel for pixel as the capture tool draws it, both scenes ended by
// keys of one virtual keyboard, Alt+Enter, the game started with the intro's arguments, and a
// closed window ending it at once. No OpenGL: without a GPU it would run on a software
// rasteriser's threads.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "support/built_files.h"
#include "support/child_process.h"
#include "support/png_reader.h"
#include "support/sway_session.h"
#include "support/temporary_directory.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Colour = std::array<std::uint8_t, 3>;

const std::string recordingGame =
    "#!/bin/sh\n"
    "{ for a in \"$@\"; do echo \"arg=[$a]\"; done; } > record.txt\n";

// The rows of the surface that the credit line is drawn in, and the band's width.
constexpr int bandTop = 233;
constexpr int bandRows = 16;
constexpr int bandWidth = 640;
// The output's edge that the compositor's border may cover, left out when looking for the surface.
constexpr int borderMargin = 4;
// The stars of the demo's setting of 500.
constexpr int demoStars = 100;

std::string binDir() { return builtProgramsFolder().string(); }
fs::path demoDir() { return fs::path(binDir()).parent_path() / "demo"; }

// Neither black nor the grey of a star: the credits, the picture, the dots.
bool coloured(const Colour& c) { return c[0] != c[1] || c[1] != c[2]; }

struct Box {
    int x0 = INT_MAX;
    int y0 = INT_MAX;
    int x1 = -1;
    int y1 = -1;
    void add(int x, int y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool empty() const { return x1 < x0; }
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// The coloured pixels of the screen inside the compositor's border.
Box colouredBox(const Screenshot& shot) {
    Box box;
    for (int y = borderMargin; y < shot.height - borderMargin; ++y)
        for (int x = borderMargin; x < shot.width - borderMargin; ++x)
            if (coloured(shot.at(x, y))) box.add(x, y);
    return box;
}

// The credit band of a capture frame, as colours.
struct Band {
    std::vector<Colour> pixels;
    Box text;  // the coloured pixels
    Colour at(int x, int y) const { return pixels[static_cast<std::size_t>(y * bandWidth + x)]; }
};

std::optional<Band> bandOf(const DecodedFrame& frame) {
    Band band;
    band.pixels.resize(static_cast<std::size_t>(bandWidth * bandRows));
    for (int y = 0; y < bandRows; ++y)
        for (int x = 0; x < bandWidth; ++x) {
            const Colour colour = frame.palette.at(frame.at(x, bandTop + y));
            band.pixels[static_cast<std::size_t>(y * bandWidth + x)] = colour;
            if (coloured(colour)) band.text.add(x, y);
        }
    if (band.text.empty()) return std::nullopt;
    return band;
}

// The credit lines of the first 15 seconds as the capture tool draws them, each once: a frame in
// ten is enough, as a line stays about a second.
std::vector<Band> capturedCreditLines() {
    TemporaryDirectory dir;
    fs::create_directory(dir / "dir");
    for (const char* name : {"obli.fnt", "mermer.bsv", "ruk.set"})
        fs::copy_file(demoDir() / name, dir / "dir" / name);
    const ChildResult result = runChild(binDir() + "/zarizuda-capture",
                                        {"--dir", (dir / "dir").string(), "--clock", "43200", "--until",
                                         "900", "--every", "10", "--frames", (dir / "frames").string()},
                                        {.directory = dir.path()}, 120s);
    std::vector<Band> lines;
    if (result.status != 0) return lines;
    std::set<std::vector<Colour>> seen;
    for (const auto& entry : fs::directory_iterator(dir / "frames")) {
        const auto frame = readFrameFile(entry.path());
        if (!frame) continue;
        if (auto band = bandOf(*frame); band && seen.insert(band->pixels).second) lines.push_back(*band);
    }
    return lines;
}

// Whether the screen shows this credit line, every pixel of the band: the text's pixels in the
// text's colours, the rest black or a star passing behind it. The surface's place and scale on
// the screen follow from the text's box. Returns the scale, or 0.
int showsCreditLine(const Screenshot& shot, const Band& band) {
    const Box seen = colouredBox(shot);
    if (seen.empty() || seen.width() % band.text.width() != 0) return 0;
    const int scale = seen.width() / band.text.width();
    if (seen.height() != scale * band.text.height()) return 0;
    const int left = seen.x0 - scale * band.text.x0;
    const int top = seen.y0 - scale * band.text.y0;
    for (int y = 0; y < bandRows; ++y)
        for (int x = 0; x < bandWidth; ++x) {
            const int column = left + scale * x + scale / 2;
            const int row = top + scale * y + scale / 2;
            if (column < 0 || row < 0 || column >= shot.width || row >= shot.height) return 0;
            const Colour want = band.at(x, y);
            const Colour got = shot.at(column, row);
            if (coloured(want) ? got != want : coloured(got)) return 0;
        }
    return scale;
}

struct CreditSeen {
    int scale = 0;
    int stars = 0;  // grey pixels on the screen
};

// Polls the screen until it shows one of the credit lines, or the deadline passes.
std::optional<CreditSeen> creditLineOnScreen(const SwaySession& sway, const std::vector<Band>& lines,
                                             std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (const auto shot = sway.screenshot())
            for (const Band& line : lines)
                if (const int scale = showsCreditLine(*shot, line); scale > 0) {
                    CreditSeen credit{scale, 0};
                    for (int y = borderMargin; y < shot->height - borderMargin; ++y)
                        for (int x = borderMargin; x < shot->width - borderMargin; ++x)
                            if (const Colour c = shot->at(x, y); !coloured(c) && c[0] != 0) ++credit.stars;
                    return credit;
                }
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

// Polls the screen until the box of its coloured pixels satisfies the test.
template <typename Test>
std::optional<Box> colouredBoxWhen(const SwaySession& sway, Test test, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (const auto shot = sway.screenshot())
            if (const Box box = colouredBox(*shot); test(box)) return box;
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

// The names of a process's threads that belong to Mesa's software rasteriser.
std::vector<std::string> rasteriserThreads(pid_t pid) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.starts_with("llvmpipe")) found.push_back(name);
    }
    return found;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class IntroOnSway : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sway.available()) {
            if (sway.failure().find("not installed") != std::string::npos) GTEST_SKIP() << sway.failure();
            FAIL() << sway.failure();
        }
        sway.install(binDir() + "/zarizuda", "zarizuda", true);
        for (const char* name : {"obli.fnt", "mermer.bsv", "ruk.set"}) sway.install(demoDir() / name, name);
        sway.write("ruk", recordingGame, true);
    }

    SessionProcess startIntro() {
        return sway.start((sway.folder() / "zarizuda").string(), {"-fast", "two words", ""},
                          {{"SDL_AUDIODRIVER", "dummy"}}, "intro.log");
    }
    std::string introLog() const { return fileText(sway.folder() / "intro.log"); }

    SwaySession sway;
};

}  // namespace

TEST_F(IntroOnSway, ShowsTheCreditsEndsBothScenesOnKeysTogglesFullScreenAndStartsTheGame) {
    const std::vector<Band> lines = capturedCreditLines();
    ASSERT_FALSE(lines.empty()) << "the capture tool drew no credit line";
    SessionProcess intro = startIntro();

    // A tiled window of 1276 x 1020 on the 1280 x 1024 output: the surface at scale 1.
    const auto credit = creditLineOnScreen(sway, lines, 30s);
    ASSERT_TRUE(credit) << "no credit line on the screen as the capture tool draws it\n" << introLog();
    EXPECT_EQ(credit->scale, 1);
    EXPECT_GT(credit->stars, 10) << "no stars on the screen";
    // One pixel a star at scale 1, and the demo's setting makes 100 of them: more are stars left
    // behind, in a buffer that was shown again without the changes made while it was held.
    EXPECT_LE(credit->stars, demoStars) << "stars left behind where they were";
    EXPECT_EQ(rasteriserThreads(intro.pid()), std::vector<std::string>{})
        << "the window is drawn through OpenGL";

    // One virtual keyboard for all the keys: the star scene ends at 3 s, full screen at 6 s, the
    // picture scene ends at 9 s.
    SessionProcess keys = sway.start(
        "/usr/bin/wtype",
        {"-s", "3000", " ", "-s", "3000", "-M", "alt", "-k", "Return", "-m", "alt", "-s", "3000", " "}, {},
        "wtype.log");
    // The picture, the gradient around it and the dots: coloured across a wide area.
    const auto windowed = colouredBoxWhen(
        sway, [](const Box& box) { return !box.empty() && box.width() > 400; }, 20s);
    ASSERT_TRUE(windowed) << "the picture was not shown";
    EXPECT_LT(windowed->width(), 640) << "the picture is not at scale 1 in the tiled window";
    // Full screen: 1280 x 1024, scale 2.
    const auto fullScreen = colouredBoxWhen(
        sway, [&](const Box& box) { return !box.empty() && box.width() > windowed->width() * 3 / 2; }, 20s);
    EXPECT_TRUE(fullScreen) << "Alt+Enter did not show the picture at scale 2";

    const auto status = intro.waitFor(40s);
    ASSERT_TRUE(status) << "the intro did not end\n" << introLog();
    EXPECT_EQ(*status, 0) << introLog();
    EXPECT_EQ(fileText(sway.folder() / "record.txt"), "arg=[-fast]\narg=[two words]\narg=[]\n");
    EXPECT_EQ(keys.waitFor(20s), 0) << fileText(sway.folder() / "wtype.log");
}

TEST_F(IntroOnSway, ClosingTheWindowEndsTheIntroAtOnceWithoutStartingTheGame) {
    SessionProcess intro = startIntro();
    const auto shown = colouredBoxWhen(
        sway, [](const Box& box) { return !box.empty(); }, 30s);
    ASSERT_TRUE(shown) << "the intro's window did not show the credits\n" << introLog();
    EXPECT_EQ(rasteriserThreads(intro.pid()), std::vector<std::string>{})
        << "the window is drawn through OpenGL";

    ASSERT_TRUE(sway.command("kill"));
    const auto status = intro.waitFor(5s);
    ASSERT_TRUE(status) << "the intro kept running after its window was closed";
    EXPECT_EQ(*status, 0) << introLog();
    EXPECT_FALSE(fs::exists(sway.folder() / "record.txt")) << "the game was started";
}
