// The real intro in a window of a private X server: keys end the scenes, the screen shows them,
// the tune is recorded through SDL's disk audio driver, and the game receives what the intro got.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "support/built_files.h"
#include "support/child_process.h"
#include "support/sample_analysis.h"
#include "support/temporary_directory.h"
#include "support/text_pattern.h"
#include "support/xvfb_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string recordingGame =
    "#!/bin/sh\n"
    "{ for a in \"$@\"; do echo \"arg=[$a]\"; done; echo \"env=$ZARIZUDA_E2E_MARK\"; } > record.txt\n";

std::string binDir() { return builtProgramsFolder().string(); }

// 6-bit palette component to the 8-bit value a screen shows.
std::uint8_t shown(int c) { return static_cast<std::uint8_t>((c * 255 + 31) / 63); }

int countColour(const Screenshot& shot, std::array<int, 3> rgb6, int y0 = 0, int y1 = -1) {
    const std::array<std::uint8_t, 3> want{shown(rgb6[0]), shown(rgb6[1]), shown(rgb6[2])};
    if (y1 < 0) y1 = shot.height - 1;
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.at(x, y) == want) ++count;
    return count;
}

// A copy of the demo folder with a game that records what it receives.
void prepareFolder(const TemporaryDirectory& dir) {
    const fs::path demo = fs::path(binDir()).parent_path() / "demo";
    for (const char* name : {"obli.fnt", "mermer.bsv", "ruk.set"}) fs::copy_file(demo / name, dir / name);
    dir.write("ruk", recordingGame);
    fs::permissions(dir / "ruk", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// The screen once it satisfies the test, polled four times a second up to the deadline.
template <typename Test>
std::optional<Screenshot> screenWhen(const XvfbServer& x, Test test, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (auto shot = x.screenshot(); shot && test(*shot)) return shot;
        std::this_thread::sleep_for(250ms);
    }
    return std::nullopt;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(IntroWindow, ShowsBothScenesEndsThemOnKeysAndStartsTheGame) {
    XvfbServer x;
    if (!x.available()) GTEST_SKIP() << "Xvfb is not installed";
    TemporaryDirectory dir;
    prepareFolder(dir);
    const fs::path shots = fs::path(binDir()).parent_path() / "e2e-shots";
    fs::create_directories(shots);

    ChildProcess intro(binDir() + "/zarizuda", {"-fast", "two words", ""},
                       {.directory = dir.path(),
                        .environment = {{"DISPLAY", x.display()},
                                        {"SDL_AUDIODRIVER", "disk"},
                                        {"SDL_DISKAUDIOFILE", (dir / "tune.raw").string()},
                                        {"ZARIZUDA_E2E_MARK", "kept"}},
                        .unset = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}});
    const auto window = x.findWindow("zarizuda", 30000);
    ASSERT_TRUE(window) << "no window appeared";
    // A player looks for the game's name among the windows.
    EXPECT_EQ(x.outputOf("xdotool getwindowname " + *window), "Ruk");

    std::this_thread::sleep_for(2500ms);
    const auto stars = x.screenshot();
    ASSERT_TRUE(stars);
    x.screenshot((shots / "star-scene.png").string());
    const int starPixels = countColour(*stars, {63, 63, 63}) + countColour(*stars, {48, 48, 48}) +
                           countColour(*stars, {32, 32, 32});
    EXPECT_GT(starPixels, 10) << "no stars on the screen";
    const int creditPixels = countColour(*stars, {0, 50, 63}) + countColour(*stars, {0, 63, 50});
    EXPECT_GT(creditPixels, 20) << "no credit line on the screen";

    // A key ends the star scene. On a loaded machine the first key can be lost while the window
    // is still being mapped; it is pressed once more only if the picture has not come.
    const auto pictureShown = [](const Screenshot& shot) {
        return countColour(shot, {1, 32, 32}) + countColour(shot, {2, 36, 36}) > 100;
    };
    ASSERT_TRUE(x.pressKey(*window, "space"));
    std::optional<Screenshot> picture = screenWhen(x, pictureShown, 5s);
    if (!picture) {
        ASSERT_TRUE(x.pressKey(*window, "space"));
        picture = screenWhen(x, pictureShown, 5s);
    }
    ASSERT_TRUE(picture) << "the picture is not shown in the gradient";
    std::this_thread::sleep_for(500ms);
    picture = x.screenshot();
    ASSERT_TRUE(picture);
    x.screenshot((shots / "picture-with-dots.png").string());
    EXPECT_GT(countColour(*picture, {47, 63, 63}), 5) << "no dots";

    ASSERT_TRUE(x.pressKey(*window, "Return"));
    std::this_thread::sleep_for(1000ms);
    x.screenshot((shots / "wipe.png").string());

    // The two wipes take about four seconds; a key lost on the way is pressed once more.
    auto status = intro.waitFor(10s);
    if (!status) {
        x.pressKey(*window, "Return");
        status = intro.waitFor(20s);
    }
    ASSERT_TRUE(status) << "the intro did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(fileText(dir / "record.txt"), "arg=[-fast]\narg=[two words]\narg=[]\nenv=kept\n");

    // The tune as recorded: phrases 1 and 2 note by note, at their pitches and lengths.
    std::ifstream raw(dir / "tune.raw", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(raw), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    const std::vector<SoundSegment> notes = findSegments(samples);
    const struct {
        double hertz;
        int ticks;
    } expected[] = {{131, 171}, {98, 171}, {82, 114}, {87, 171}, {82, 171}, {65, 114},
                    {131, 171}, {98, 171}, {82, 114}, {87, 114}, {98, 114}, {65, 114}};
    ASSERT_GE(notes.size(), std::size(expected)) << "the recorded tune is too short";
    constexpr int rate = 48000;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_NEAR(measuredFrequency(samples, notes[i], rate), expected[i].hertz, 0.5) << "note " << i;
        EXPECT_NEAR(static_cast<double>(notes[i].length()), samplesOfTicks(expected[i].ticks, rate), 1.0)
            << "note " << i;
    }
    // Phrase 2 follows phrase 1 after the last note's own gap of 15 ticks, with no pause.
    EXPECT_NEAR(static_cast<double>(notes[6].first - notes[5].last), samplesOfTicks(15, rate), 1.0);
}

// Without a display that people can see, the intro ends with a report instead of running
// invisibly (SDL would otherwise fall through to its offscreen driver and wait for a key forever).
// The report's advice names the variables of the display servers that were tried, and a line on
// standard error says why each could not be reached. "{dir}" in a value is the test's own folder,
// which holds no socket, and a plain file "plain".
struct NoDisplayCase {
    const char* name;
    std::map<std::string, std::string> environment;
    std::string report;    // the text before " in module"
    std::string cause;     // the line on standard error, "" for none
    std::string screen{};  // an X server's screen for DISPLAY ("{display}" in the texts), "" for none
};
void PrintTo(const NoDisplayCase& c, std::ostream* out) { *out << c.name; }

class IntroWindowUnavailable : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(IntroWindowUnavailable, EndsWithAReportThatSaysWhatToSet) {
    const NoDisplayCase& c = GetParam();
    TemporaryDirectory dir;
    prepareFolder(dir);
    std::ofstream(dir / "plain") << "not a socket\n";
    std::optional<XvfbServer> x;
    if (!c.screen.empty()) {
        x.emplace(c.screen);
        if (!x->available()) GTEST_SKIP() << "Xvfb is not installed";
    }
    const auto inDir = [&](std::string text) {
        if (const auto at = text.find("{dir}"); at != std::string::npos)
            text.replace(at, 5, dir.path().string());
        if (const auto at = text.find("{display}"); at != std::string::npos)
            text.replace(at, 9, x->display());
        return text;
    };
    std::map<std::string, std::string> environment;
    for (const auto& [name, value] : c.environment) environment[name] = inDir(value);
    environment["SDL_AUDIODRIVER"] = "dummy";
    std::vector<std::string> unset;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"})
        if (!environment.contains(name)) unset.push_back(name);
    const ChildResult result = runChild(
        binDir() + "/zarizuda", {},
        {.directory = dir.path(), .environment = environment, .unset = unset, .captureErrors = true}, 20s);
    ASSERT_TRUE(result.status) << "the intro kept running without a display";
    EXPECT_EQ(*result.status, 255);
    EXPECT_EQ(result.output.substr(0, result.output.find(" in module")), "\r\n" + inDir(c.report));
    EXPECT_TRUE(text_pattern::contains(
        result.output, std::string(" in module ZARIZUDA at address ") + text_pattern::address + "\r\n$"))
        << result.output;
    EXPECT_EQ(result.errors, c.cause.empty() ? "" : inDir(c.cause) + "\n");
    EXPECT_FALSE(fs::exists(dir / "record.txt")) << "the game was started";
}

// A number far above those X servers pick for themselves (the lowest free one).
constexpr const char* noXServer =
    "zarizuda: cannot connect to the X server of DISPLAY=:59987: Connection refused";
constexpr const char* noSocket =
    "cannot connect to the Wayland compositor of WAYLAND_DISPLAY=wayland-59987 in XDG_RUNTIME_DIR={dir}: No "
    "such "
    "file or directory";

INSTANTIATE_TEST_SUITE_P(
    Cases, IntroWindowUnavailable,
    ::testing::Values(
        NoDisplayCase{"NoneNamed", {}, "No display: set DISPLAY, or SDL_VIDEODRIVER", ""},
        NoDisplayCase{"NamedButUnreachable",
                      {{"DISPLAY", ":59987"}, {"XDG_RUNTIME_DIR", "{dir}"}},
                      "No display (DISPLAY=:59987 cannot be opened): set DISPLAY, or SDL_VIDEODRIVER",
                      noXServer},
        NoDisplayCase{"WaylandSocketNotInTheRuntimeFolder",
                      {{"WAYLAND_DISPLAY", "wayland-59987"}, {"XDG_RUNTIME_DIR", "{dir}"}},
                      "No display (WAYLAND_DISPLAY=wayland-59987 cannot be opened): set WAYLAND_DISPLAY, or "
                      "SDL_VIDEODRIVER",
                      std::string("zarizuda: ") + noSocket},
        // A name with a terminal's control sequence in it is written out, as every cause is: the
        // terminal shows the line instead of obeying it.
        NoDisplayCase{
            "WaylandDisplayWithAnEscape",
            {{"WAYLAND_DISPLAY", "wayland-\x1b[2J"}, {"XDG_RUNTIME_DIR", "{dir}"}},
            "No display (WAYLAND_DISPLAY=wayland-\x1b[2J cannot be opened): set WAYLAND_DISPLAY, or "
            "SDL_VIDEODRIVER",
            "zarizuda: cannot connect to the Wayland compositor of WAYLAND_DISPLAY=wayland-\\x1b[2J in "
            "XDG_RUNTIME_DIR={dir}: No such file or directory"},
        NoDisplayCase{"WaylandDisplayAPlainFile",
                      {{"WAYLAND_DISPLAY", "{dir}/plain"}, {"XDG_RUNTIME_DIR", "{dir}"}},
                      "No display (WAYLAND_DISPLAY={dir}/plain cannot be opened): set WAYLAND_DISPLAY, or "
                      "SDL_VIDEODRIVER",
                      "zarizuda: cannot connect to the Wayland compositor of WAYLAND_DISPLAY={dir}/plain: "
                      "Connection refused"},
        NoDisplayCase{"WaylandDriverWithAnEmptyName",
                      {{"SDL_VIDEODRIVER", "wayland"}, {"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", "{dir}"}},
                      "No display (wayland not available): set WAYLAND_DISPLAY, or SDL_VIDEODRIVER",
                      "zarizuda: cannot connect to the Wayland compositor (WAYLAND_DISPLAY is empty) in "
                      "XDG_RUNTIME_DIR={dir}: "
                      "Connection refused"},
        NoDisplayCase{
            "AnXServerOfDepth8",
            {{"DISPLAY", "{display}"}},
            "No display: cannot draw into the window: Unknown window pixel format",
            "zarizuda: the X server of DISPLAY={display} offers the window a DirectColor visual of "
            "depth 8; the intro draws into TrueColor or DirectColor windows of depth 15 to 24 (16 to 32 "
            "bits a pixel)",
            "1024x768x8"},
        NoDisplayCase{
            "BothNamedNeitherReachable",
            {{"DISPLAY", ":59987"}, {"WAYLAND_DISPLAY", "wayland-59987"}, {"XDG_RUNTIME_DIR", "{dir}"}},
            "No display (DISPLAY=:59987 and WAYLAND_DISPLAY=wayland-59987 cannot be opened): set DISPLAY "
            "or WAYLAND_DISPLAY, or SDL_VIDEODRIVER",
            std::string(noXServer) + "; " + noSocket}),
    [](const auto& testCase) { return std::string(testCase.param.name); });
