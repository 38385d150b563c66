// SIGINT and SIGTERM during each animated part of the built intro: the intro ends by itself at
// once, with 128 + the signal's number, starts no game, writes nothing, leaves "ruk.set" as it was
// and takes its window away. The star scene runs on SDL's dummy drivers too; to reach the orbit
// scene and the wipes, keys go to the window in a private X server.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "support/intro_folder.h"
#include "support/intro_run.h"
#include "support/text_pattern.h"
#include "support/xvfb_server.h"

using namespace std::chrono_literals;

namespace {

// Long enough for the shutdown of the window and the sound, short enough to tell "at once" from
// "at the end of the scene".
constexpr auto promptly = 1000ms;

enum class Part { StarSceneOnDummyDisplay, StarScene, OrbitScene, Wipes };

struct Interruption {
    const char* name;
    Part part;
    int signal;
};

void PrintTo(const Interruption& c, std::ostream* out) { *out << c.name; }

// ---- What the screen shows ------------------------------------------------------------------

// A 6-bit palette component as the 8-bit value on the screen.
std::uint8_t shown(int component) { return static_cast<std::uint8_t>((component * 255 + 31) / 63); }

int pixelsOf(const Screenshot& shot, std::array<int, 3> rgb6) {
    const std::array<std::uint8_t, 3> wanted{shown(rgb6[0]), shown(rgb6[1]), shown(rgb6[2])};
    int count = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.at(x, y) == wanted) ++count;
    return count;
}

// The three star greys, the picture in the gradient's blue-greens, and the first wipe's dark red.
bool showsStars(const Screenshot& s) {
    return pixelsOf(s, {63, 63, 63}) + pixelsOf(s, {48, 48, 48}) + pixelsOf(s, {32, 32, 32}) > 10;
}
bool showsThePicture(const Screenshot& s) {
    return pixelsOf(s, {1, 32, 32}) + pixelsOf(s, {2, 36, 36}) > 100;
}
// The wipe's first pass covers the top row of the surface across all 640 columns; before the
// wipes the gradient's dark red is only in the picture, which is 320 pixels wide.
bool showsTheFirstWipe(const Screenshot& s) {
    const std::array<std::uint8_t, 3> darkRed{shown(47), shown(0), shown(0)};
    for (int y = 0; y < s.height; ++y) {
        int run = 0;
        for (int x = 0; x < s.width; ++x) {
            run = s.at(x, y) == darkRed ? run + 1 : 0;
            if (run >= 640) return true;
        }
    }
    return false;
}

// ---- Getting there --------------------------------------------------------------------------

// A run brought to the part of the intro that its case names.
class IntroInPart : public ::testing::Test {
protected:
    virtual Part part() const = 0;

    void SetUp() override {
        if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
        if (part() != Part::StarSceneOnDummyDisplay) {
            x_.emplace();
            if (!x_->available()) GTEST_SKIP() << "Xvfb is not installed";
        }
        settingsBefore_ = fileState(folder_ / introfolder::settings);
    }

    std::unique_ptr<IntroRun> start() {
        if (!x_) {
            return std::make_unique<IntroRun>(builtProgram("zarizuda"), folder_.path(), dummyDrivers(),
                                              displayVariables());
        }
        return std::make_unique<IntroRun>(
            builtProgram("zarizuda"), folder_.path(),
            std::map<std::string, std::string>{{"DISPLAY", x_->display()}, {"SDL_AUDIODRIVER", "dummy"}},
            displayVariables());
    }

    // Presses a key in the window and gives the next part time to begin.
    void pressKeyAndWait(const std::string& window, std::chrono::milliseconds settle) {
        ASSERT_TRUE(x_->pressKey(window, "space"));
        std::this_thread::sleep_for(settle);
    }

    // Brings the run to the part, checking on the screen that it is there.
    void reach(Part part, IntroRun& run) {
        if (part == Part::StarSceneOnDummyDisplay) {
            std::this_thread::sleep_for(1000ms);
            ASSERT_FALSE(run.waitFor(0ms)) << "the intro ended before the signal: " << run.output();
            return;
        }
        const auto window = x_->findWindow("zarizuda", 60000);
        ASSERT_TRUE(window) << "no window appeared";
        std::this_thread::sleep_for(1000ms);
        if (part == Part::StarScene) return expectOnScreen(showsStars, "the star scene");
        pressKeyAndWait(*window, 1500ms);
        if (part == Part::OrbitScene) return expectOnScreen(showsThePicture, "the orbit scene");
        // The wipes take a retrace tick for each of their 120 passes: half a second is well inside.
        pressKeyAndWait(*window, 500ms);
        expectOnScreen(showsTheFirstWipe, "the first wipe");
    }

    void expectOnScreen(const std::function<bool(const Screenshot&)>& shows, const char* what) {
        const auto shot = x_->screenshot();
        ASSERT_TRUE(shot) << "no screenshot";
        ASSERT_TRUE(shows(*shot)) << "the screen does not show " << what;
    }

    bool windowStillThere() const { return x_->run("xdotool search --class zarizuda >/dev/null 2>&1") == 0; }
    std::optional<std::string> window() const { return x_->findWindow("zarizuda", 1000); }

    IntroFolder folder_;
    std::optional<XvfbServer> x_;
    FileState settingsBefore_;
};

class IntroInterrupt : public IntroInPart, public ::testing::WithParamInterface<Interruption> {
    Part part() const override { return GetParam().part; }
};

TEST_P(IntroInterrupt, EndsAtOnceWithTheSignalsStatusAndStartsNoGame) {
    const Interruption& c = GetParam();
    const auto run = start();
    reach(c.part, *run);
    if (HasFatalFailure()) return;

    run->signal(c.signal);
    const auto ending = run->waitFor(promptly);
    ASSERT_TRUE(ending) << "still running " << promptly.count() << " ms after the signal";
    EXPECT_TRUE(ending->exited) << "killed by signal " << ending->status << " instead of ending by itself";
    EXPECT_EQ(ending->status, 128 + c.signal);
    EXPECT_EQ(run->output(), "") << "an interruption is no error stop";
    EXPECT_FALSE(folder_.gameStarted());
    EXPECT_TRUE(fileState(folder_ / introfolder::settings) == settingsBefore_) << "\"ruk.set\" was changed";
    if (x_) {
        EXPECT_FALSE(windowStillThere());
    }
}

const Interruption interruptions[] = {
    {"InterruptStarSceneOnDummyDisplay", Part::StarSceneOnDummyDisplay, SIGINT},
    {"TerminateStarSceneOnDummyDisplay", Part::StarSceneOnDummyDisplay, SIGTERM},
    {"InterruptStarSceneOnXvfb", Part::StarScene, SIGINT},
    {"TerminateStarSceneOnXvfb", Part::StarScene, SIGTERM},
    {"InterruptOrbitSceneOnXvfb", Part::OrbitScene, SIGINT},
    {"TerminateOrbitSceneOnXvfb", Part::OrbitScene, SIGTERM},
    {"InterruptWipesOnXvfb", Part::Wipes, SIGINT},
    {"TerminateWipesOnXvfb", Part::Wipes, SIGTERM},
};

std::string caseName(const ::testing::TestParamInfo<Interruption>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Parts, IntroInterrupt, ::testing::ValuesIn(interruptions), caseName);

}  // namespace

namespace {

// ---- A lost display --------------------------------------------------------------------------

// The X server killed, the intro's connection killed by another client (as xkill does), or its
// window destroyed by another client, in each animated part: the intro ends as for any other failure, with
// its one-line report and 255, starts no game and leaves "ruk.set" as it was. The report says what
// happened: a connection that is gone cannot be read or written, while a request on a window
// that is gone is refused; the line on standard error says it in words.
enum class Loss { ServerKilled, ClientKilled, WindowDestroyed };

struct DisplayLoss {
    const char* name;
    Part part;
    Loss loss;
    const char* message;  // the report's
    const char* cause;    // what the line on standard error tells
};
void PrintTo(const DisplayLoss& c, std::ostream* out) { *out << c.name; }

class LostDisplay : public IntroInPart, public ::testing::WithParamInterface<DisplayLoss> {
    Part part() const override { return GetParam().part; }
};

const std::string lossReport = text_pattern::report("(.*)");

TEST_P(LostDisplay, EndsWithTheReportAnd255AndStartsNoGame) {
    const DisplayLoss& c = GetParam();
    const auto run = start();
    reach(c.part, *run);
    if (HasFatalFailure()) return;
    if (c.loss == Loss::ServerKilled) {
        x_->kill();
    } else {
        const auto window = this->window();
        ASSERT_TRUE(window);
        const char* how = c.loss == Loss::ClientKilled ? "windowkill " : "windowclose ";
        ASSERT_EQ(x_->run("xdotool " + std::string(how) + *window + " >/dev/null 2>&1"), 0);
    }
    const auto ending = run->waitFor(2 * promptly);
    ASSERT_TRUE(ending) << "still running after the display was lost";
    EXPECT_TRUE(ending->exited) << "killed by signal " << ending->status;
    EXPECT_EQ(ending->status, 255);
    const std::string output = run->output();
    const auto report = text_pattern::groupsOfMatch(output, lossReport);
    ASSERT_TRUE(report) << output;
    EXPECT_EQ((*report)[1], c.message);
    const std::string errors = run->errors();
    EXPECT_TRUE(errors.starts_with("zarizuda: ") && errors.ends_with("\n") &&
                errors.find('\n') == errors.size() - 1)
        << "not one line on standard error: \"" << errors << "\"";
    EXPECT_NE(errors.find(c.cause), std::string::npos) << errors;
    EXPECT_FALSE(folder_.gameStarted());
    EXPECT_TRUE(fileState(folder_ / introfolder::settings) == settingsBefore_) << "\"ruk.set\" was changed";
}

}  // namespace

namespace {

constexpr const char* connectionGone = "Path/File access error";
constexpr const char* requestRefused = "Illegal function call";
constexpr const char* lostWords = "connection to the X server of DISPLAY=";
constexpr const char* refusedWords = "refused a request";

const DisplayLoss losses[] = {
    {"ServerKilledInTheStarScene", Part::StarScene, Loss::ServerKilled, connectionGone, lostWords},
    {"ServerKilledInTheOrbitScene", Part::OrbitScene, Loss::ServerKilled, connectionGone, lostWords},
    {"ServerKilledInTheWipes", Part::Wipes, Loss::ServerKilled, connectionGone, lostWords},
    {"ClientKilledInTheStarScene", Part::StarScene, Loss::ClientKilled, connectionGone, lostWords},
    {"ClientKilledInTheOrbitScene", Part::OrbitScene, Loss::ClientKilled, connectionGone, lostWords},
    {"ClientKilledInTheWipes", Part::Wipes, Loss::ClientKilled, connectionGone, lostWords},
    {"WindowDestroyedInTheStarScene", Part::StarScene, Loss::WindowDestroyed, requestRefused, refusedWords},
    {"WindowDestroyedInTheOrbitScene", Part::OrbitScene, Loss::WindowDestroyed, requestRefused, refusedWords},
    {"WindowDestroyedInTheWipes", Part::Wipes, Loss::WindowDestroyed, requestRefused, refusedWords},
};

INSTANTIATE_TEST_SUITE_P(Parts, LostDisplay, ::testing::ValuesIn(losses),
                         [](const ::testing::TestParamInfo<DisplayLoss>& lossCase) {
                             return std::string(lossCase.param.name);
                         });

}  // namespace
