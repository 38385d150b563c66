// The real intro on native Wayland, in a private sway compositor on its headless back-end: the
// credit line on the screen pixel for pixel as the capture tool draws it, both scenes ended by
// keys of one virtual keyboard, Alt+Enter, the game started with the intro's arguments, and a
// closed window ending it at once. No OpenGL: without a GPU it would run on a software
// rasteriser's threads.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <csignal>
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
#include "support/text_pattern.h"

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

// A dock matches a window to its menu entry by app_id: the example launcher gives the entry's
// name through SDL_VIDEO_WAYLAND_WMCLASS; without it the window is the program's own.
TEST_F(IntroOnSway, TheWindowHasTheAppIdTheEnvironmentGives) {
    const struct {
        const char* given;  // nullptr: not set
        const char* appId;
        const char* other;
    } cases[] = {{"ruk", "ruk", "zarizuda"}, {nullptr, "zarizuda", "ruk"}};
    for (const auto& c : cases) {
        std::map<std::string, std::string> environment{{"SDL_AUDIODRIVER", "dummy"}};
        if (c.given) environment["SDL_VIDEO_WAYLAND_WMCLASS"] = c.given;
        SessionProcess intro =
            sway.start((sway.folder() / "zarizuda").string(), {}, environment, "intro-app-id.log");
        const auto shown = colouredBoxWhen(
            sway, [](const Box& box) { return !box.empty(); }, 30s);
        ASSERT_TRUE(shown) << "the intro's window did not show\n"
                           << fileText(sway.folder() / "intro-app-id.log");
        EXPECT_FALSE(sway.command(std::string("[app_id=\"") + c.other + "\"] kill")) << c.appId;
        ASSERT_TRUE(sway.command(std::string("[app_id=\"") + c.appId + "\"] kill"))
            << "no window of " << c.appId;
        const auto status = intro.waitFor(5s);
        ASSERT_TRUE(status) << "the window of app_id " << c.appId << " was not the intro's";
        EXPECT_EQ(*status, 0);
    }
}

namespace {

// The compositor gone while the intro shows its window, in the star scene and in the picture's:
// the intro ends as on a lost X server, with the report, a line on standard error that says
// what broke, 255, and no game.
struct CompositorLoss {
    const char* name;
    int signal;
    bool inThePictureScene;
};
void PrintTo(const CompositorLoss& c, std::ostream* out) { *out << c.name; }

class CompositorLost : public IntroOnSway, public ::testing::WithParamInterface<CompositorLoss> {};

const std::string lostReport = text_pattern::report("Path/File access error");

TEST_P(CompositorLost, EndsWithTheReportAnd255AndStartsNoGame) {
    const CompositorLoss& c = GetParam();
    SessionProcess intro = startIntro();
    ASSERT_TRUE(colouredBoxWhen(
        sway, [](const Box& box) { return !box.empty(); }, 30s))
        << "the intro's window did not show the credits\n"
        << introLog();
    std::optional<SessionProcess> keys;
    if (c.inThePictureScene) {
        // A pause first: a virtual keyboard is seen a moment after it is made.
        keys.emplace(sway.start("/usr/bin/wtype", {"-s", "1000", " "}, {}, "wtype.log"));
        ASSERT_TRUE(colouredBoxWhen(
            sway, [](const Box& box) { return !box.empty() && box.width() > 400; }, 20s))
            << "the picture was not shown";
    }
    ASSERT_EQ(::kill(sway.compositorPid(), c.signal), 0);
    const auto status = intro.waitFor(5s);
    ASSERT_TRUE(status) << "the intro kept running without its compositor";
    const std::string log = introLog();
    EXPECT_EQ(*status, 255) << log;
    EXPECT_TRUE(text_pattern::contains(log, lostReport)) << log;
    EXPECT_NE(log.find("zarizuda: the connection to the Wayland compositor of WAYLAND_DISPLAY="),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(sway.folder() / "record.txt")) << "the game was started";
}

INSTANTIATE_TEST_SUITE_P(Moments, CompositorLost,
                         ::testing::Values(CompositorLoss{"KilledInTheStarScene", SIGKILL, false},
                                           CompositorLoss{"TerminatedInTheStarScene", SIGTERM, false},
                                           CompositorLoss{"KilledInThePictureScene", SIGKILL, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// Under a limit that the compositor's connection or SDL's renderer for the window runs into, the
// intro says which resource ran short, as it does on X11: the report, a line on standard error
// that names the limit, 255, no game.
struct LimitCase {
    const char* name;
    const char* limit;    // the shell's ulimit option and value
    const char* message;  // the report's
    const char* cause;    // what the line on standard error says of it
};
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

// A line of the text that begins with `start` and holds `words`.
bool hasLineWith(const std::string& text, const std::string& start, const std::string& words) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(start) && line.find(words) != std::string::npos) return true;
    return false;
}

class IntroOnSwayUnderLimits : public IntroOnSway, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(IntroOnSwayUnderLimits, ReportsTheResourceThatRanShort) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's shadow memory does not fit a limited address space, and its runtime needs
    // descriptors of its own (a pipe to test memory it reports on).
    GTEST_SKIP() << "the limits leave no room for a sanitizer's runtime";
#endif
    const LimitCase& c = GetParam();
    SessionProcess intro =
        sway.start("/bin/sh", {"-c", std::string("ulimit ") + c.limit + " && exec ./zarizuda"},
                   {{"SDL_AUDIODRIVER", "dummy"}}, "intro.log");
    const auto status = intro.waitFor(30s);
    ASSERT_TRUE(status) << "the intro kept running\n" << introLog();
    const std::string log = introLog();
    EXPECT_EQ(*status, 255) << log;
    EXPECT_TRUE(text_pattern::contains(log, text_pattern::report(text_pattern::literal(c.message)))) << log;
    EXPECT_TRUE(hasLineWith(log, "zarizuda: ", c.cause)) << "no line on standard error that says why\n"
                                                         << log;
    EXPECT_FALSE(fs::exists(sway.folder() / "record.txt")) << "the game was started";
}

INSTANTIATE_TEST_SUITE_P(Limits, IntroOnSwayUnderLimits,
                         ::testing::Values(LimitCase{"FiveDescriptors", "-n 5", "Too many files",
                                                     "too few descriptors (ulimit -n allows 5)"},
                                           LimitCase{"AnAddressSpaceOf64MB", "-v 65536", "Out of memory",
                                                     "too little memory (ulimit -v allows 65536 kB)"},
                                           LimitCase{"AnAddressSpaceOf150MB", "-v 153600", "Out of memory",
                                                     "too little memory (ulimit -v allows 153600 kB)"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
