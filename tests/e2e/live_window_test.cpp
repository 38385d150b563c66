// The built intro's window under a window manager on a private X server, used as a player uses it:
// closed in every part and at the error stop's prompt, toggled to full screen and back, resized,
// covered and uncovered, with the mouse moving over it, keys pressed at random moments. What the
// screen shows is compared pixel for pixel with the capture tool's frames of the same run. After
// every run no shared memory of the intro is left, and the game gets no descriptor of the intro's.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <unistd.h>

#include "live_window_rig.h"
#include "support/console_run.h"
#include "support/intro_folder.h"
#include "support/text_pattern.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Long enough for the window manager to pass the close on and for the window and the sound to
// shut down, short enough to tell "at once" from "at the end of the scene".
constexpr auto closedPromptly = 2000ms;
// A key ends a scene at the next retrace tick; a second of waiting is what a player notices.
constexpr auto keyLatencyBound = 250ms;
constexpr const char* prompt = "Hit any key to return to system";

// The capture run's keys: the star scene ends at tick 100. From a second after that on, the
// picture stands still but for the dots, for half a minute, longer than a test looks at it.
constexpr int pictureKeyTick = 100;
constexpr int stillFrom = pictureKeyTick + 60;
constexpr int stillUntil = pictureKeyTick + 2000;
// The live run's moments for comparing, after the picture came: inside the frames above, with a
// margin for how late the screen was looked at.
constexpr auto stillAfter = 2000ms;
// The two wipes take a retrace tick for each of their 240 passes: 4 seconds at 60 ticks a second.
constexpr auto wipesTake = 4000ms;

std::uint8_t shown(int component) { return static_cast<std::uint8_t>((component * 255 + 31) / 63); }

bool isBlack(const Screenshot& shot, int x, int y) {
    return shot.at(x, y) == std::array<std::uint8_t, 3>{0, 0, 0};
}

int nonBlackPixels(const Screenshot& shot) {
    int count = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) count += isBlack(shot, x, y) ? 0 : 1;
    return count;
}

int scaleOf(const WindowPlace& place) { return std::max(1, std::min(place.width / 640, place.height / 480)); }

// Where surface pixel (sx, sy) is in the window.
std::pair<int, int> windowPixel(const WindowPlace& place, int sx, int sy) {
    const int scale = scaleOf(place);
    return {(place.width - 640 * scale) / 2 + sx * scale, (place.height - 480 * scale) / 2 + sy * scale};
}

long cpuTicksOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0;
    long system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stol(field);
        if (i == 15) system = std::stol(field);
    }
    return user + system;
}

const StillPicture& stillPicture() {
    static const StillPicture picture = [] {
        IntroFolder folder;
        const auto frames =
            capturedFrames(folder.path(), std::to_string(pictureKeyTick), stillFrom, stillUntil);
        return frames.empty() ? StillPicture{} : stillPartOf(frames);
    }();
    return picture;
}

enum class Part { StarScene, PictureScene, Wipes, Prompt };

class LiveWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
        ASSERT_TRUE(x_.available()) << "Xvfb is not installed";
        manager_.emplace(x_);
        ASSERT_TRUE(manager_->running()) << "the window manager did not start";
        client_.emplace(x_.display());
        ASSERT_TRUE(client_->connected());
        useListingGame(folder_);
    }

    void TearDown() override { endRun(); }

    static void useListingGame(const IntroFolder& folder) {
        fs::copy_file(LISTING_GAME, folder / introfolder::game, fs::copy_options::overwrite_existing);
        fs::permissions(folder / introfolder::game, fs::perms::owner_all | fs::perms::group_read |
                                                        fs::perms::group_exec | fs::perms::others_read |
                                                        fs::perms::others_exec);
    }

    std::map<std::string, std::string> environment() const {
        return {{"DISPLAY", x_.display()}, {"SDL_AUDIODRIVER", "dummy"}};
    }

    // Starts the intro on a terminal and waits until its window shows the star scene.
    void start() {
        run_.emplace(std::vector<std::string>{builtProgram("zarizuda")}, folder_.path(), environment(),
                     displayVariables());
        pid_ = run_->pid();
        const auto found = x_.findWindow("zarizuda", 60000);
        if (!found) run_->readFor(100ms);
        ASSERT_TRUE(found) << "no window appeared; the intro "
                           << (run_->waitFor(0ms) ? "had ended" : "still ran") << " and showed "
                           << ::testing::PrintToString(run_->shown());
        window_ = std::stoul(*found);
        client_->focus(window_);
        ASSERT_TRUE(screenBecomes([](const Screenshot& s) { return nonBlackPixels(s) > 10; }, 10s))
            << "no stars on the screen";
        // Mapped and focused for a while: a key pressed now is not lost on the way.
        std::this_thread::sleep_for(500ms);
    }

    // Ends a run still going and looks at what it left behind.
    void endRun() {
        if (!run_) return;
        if (!run_->waitFor(0ms)) {
            run_->signal(SIGTERM);
            run_->waitFor(5s);
        }
        run_.reset();
        EXPECT_TRUE(sharedMemoryCreatedBy(pid_).empty())
            << "shared-memory segments of the intro are left: " << sharedMemoryCreatedBy(pid_).size();
    }

    template <typename Test>
    bool screenBecomes(Test test, std::chrono::milliseconds deadline) {
        const auto end = Clock::now() + deadline;
        while (Clock::now() < end) {
            if (const auto shot = client_->grab(window_); shot && test(*shot)) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // A small area at the middle of the surface: black with stars, then the picture.
    std::optional<Screenshot> middle() {
        const auto place = client_->place(window_);
        if (!place) return std::nullopt;
        const auto [x, y] = windowPixel(*place, 300, 200);
        return client_->grabArea(window_, x, y, 40, 40);
    }
    bool showsThePicture() {
        const auto area = middle();
        return area && nonBlackPixels(*area) > area->width * area->height / 2;
    }
    // The first wipe's dark red across the top row of the surface; before it only the picture has
    // that colour.
    bool showsTheFirstWipe() {
        const auto place = client_->place(window_);
        if (!place) return false;
        const auto [x, y] = windowPixel(*place, 0, 0);
        const auto row = client_->grabArea(window_, x, y, 640 * scaleOf(*place), 1);
        if (!row) return false;
        const std::array<std::uint8_t, 3> darkRed{shown(47), 0, 0};
        for (int column = 0; column < row->width; ++column)
            if (row->at(column, 0) != darkRed) return false;
        return true;
    }

    // How long after `pressed` the condition held, polled as fast as the server answers.
    template <typename Condition>
    std::optional<Clock::duration> timeUntil(Clock::time_point pressed, Condition condition,
                                             std::chrono::milliseconds deadline) {
        while (Clock::now() < pressed + deadline)
            if (condition()) return Clock::now() - pressed;
        return std::nullopt;
    }

    void pressInWindow(const std::vector<std::string>& keys) {
        client_->focus(window_);
        client_->press(keys);
    }

    // A key ends the star scene; once more only if the picture has not come.
    void reachPicture() {
        pressInWindow({"space"});
        if (!timeUntil(
                Clock::now(), [&] { return showsThePicture(); }, 5s)) {
            pressInWindow({"space"});
            ASSERT_TRUE(timeUntil(
                Clock::now(), [&] { return showsThePicture(); }, 5s))
                << "no picture";
        }
    }
    void reachStillPicture() {
        reachPicture();
        std::this_thread::sleep_for(stillAfter);
    }
    void reachWipes() {
        reachPicture();
        if (HasFatalFailure()) return;
        std::this_thread::sleep_for(500ms);
        pressInWindow({"Return"});
        ASSERT_TRUE(timeUntil(
            Clock::now(), [&] { return showsTheFirstWipe(); }, 5s))
            << "no wipe";
    }
    // The picture is missing: the error stop comes when the star scene ends.
    void reachPrompt() {
        fs::remove(folder_ / introfolder::picture);
        start();
        if (HasFatalFailure()) return;
        pressInWindow({"space"});
        ASSERT_TRUE(run_->waitForText(prompt, 15s)) << "no prompt; the console shows: " << run_->shown();
        std::this_thread::sleep_for(500ms);  // past the pause in which keys are not taken
    }

    // Polls until the window has the size and shows the still picture at it.
    ::testing::AssertionResult showsTheStillPictureAt(int width, int height) {
        std::string difference = "no screenshot";
        const auto end = Clock::now() + 5s;
        while (Clock::now() < end) {
            const auto place = client_->place(window_);
            if (place && (place->width != width || place->height != height)) {
                difference =
                    "the window is " + std::to_string(place->width) + " x " + std::to_string(place->height);
            } else if (const auto shot = client_->grab(window_)) {
                difference = differenceFrom(stillPicture(), *shot);
                if (difference.empty()) return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(100ms);
        }
        return ::testing::AssertionFailure() << difference;
    }

    XvfbServer x_{"1300x1000x24"};
    std::optional<WindowManager> manager_;
    std::optional<XClient> client_;
    IntroFolder folder_;
    std::optional<ConsoleRun> run_;
    pid_t pid_ = -1;
    WindowId window_ = 0;
};

// ---- Closing the window -----------------------------------------------------------------------

struct CloseCase {
    const char* name;
    Part part;
    int status;  // at the prompt the close answers it: the error stop's status
};
void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class CloseRequest : public LiveWindow, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequest, EndsTheIntroAtOnceWithoutStartingTheGame) {
    const CloseCase& c = GetParam();
    if (c.part == Part::Prompt) {
        reachPrompt();
    } else {
        start();
        if (!HasFatalFailure() && c.part == Part::PictureScene) reachPicture();
        if (!HasFatalFailure() && c.part == Part::Wipes) reachWipes();
    }
    if (HasFatalFailure()) return;
    ASSERT_FALSE(run_->waitFor(0ms)) << "the intro ended before the close";

    // The window manager's close (Alt+F4 in openbox, on the window it has made active): a request
    // to the program, not a kill. Sent a moment after the keys that reached the part, as a player's
    // would be: sent within a few milliseconds of them on a loaded machine, the Alt+F4 now and then
    // reached the window as plain keys instead of openbox's close, and ended the picture scene.
    std::this_thread::sleep_for(500ms);
    client_->focus(window_);
    ASSERT_TRUE(client_->becomesActive(window_, 5s)) << "the window manager did not make the window active";
    client_->press({"Alt_L", "F4"});
    const auto ending = run_->waitFor(closedPromptly);
    ASSERT_TRUE(ending) << "still running " << closedPromptly.count() << " ms after the close request";
    EXPECT_TRUE(ending->exited) << "killed by signal " << ending->status;
    EXPECT_EQ(ending->status, c.status);
    EXPECT_FALSE(folder_.gameStarted());
}

INSTANTIATE_TEST_SUITE_P(Parts, CloseRequest,
                         ::testing::Values(CloseCase{"StarScene", Part::StarScene, 0},
                                           CloseCase{"PictureScene", Part::PictureScene, 0},
                                           CloseCase{"Wipes", Part::Wipes, 0},
                                           CloseCase{"Prompt", Part::Prompt, 255}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- What the screen shows ----------------------------------------------------------------------

TEST_F(LiveWindow, AltEnterGoesFullScreenAndBackShowingThePictureAtEachSize) {
    ASSERT_FALSE(stillPicture().image.rgb.empty()) << "no capture frames";
    start();
    if (HasFatalFailure()) return;
    reachStillPicture();
    if (HasFatalFailure()) return;
    const auto windowed = client_->place(window_);
    ASSERT_TRUE(windowed);
    EXPECT_TRUE(showsTheStillPictureAt(windowed->width, windowed->height));

    pressInWindow({"Alt_L", "Return"});
    EXPECT_TRUE(showsTheStillPictureAt(1300, 1000)) << "in full screen";
    pressInWindow({"Alt_L", "Return"});
    EXPECT_TRUE(showsTheStillPictureAt(windowed->width, windowed->height)) << "back in the window";
}

TEST_F(LiveWindow, AResizedWindowShowsThePictureAtItsNewScale) {
    ASSERT_FALSE(stillPicture().image.rgb.empty()) << "no capture frames";
    start();
    if (HasFatalFailure()) return;
    reachStillPicture();
    if (HasFatalFailure()) return;
    ASSERT_EQ(x_.run("xdotool windowsize " + std::to_string(window_) + " 800 600"), 0);
    EXPECT_TRUE(showsTheStillPictureAt(800, 600));
}

TEST_F(LiveWindow, ACoveredWindowShowsThePictureAgainWhenUncovered) {
    ASSERT_FALSE(stillPicture().image.rgb.empty()) << "no capture frames";
    start();
    if (HasFatalFailure()) return;
    reachStillPicture();
    if (HasFatalFailure()) return;
    const auto place = client_->place(window_);
    ASSERT_TRUE(place);
    ASSERT_TRUE(showsTheStillPictureAt(place->width, place->height));

    client_->cover(*place);
    std::this_thread::sleep_for(300ms);
    const auto covered = middle();
    ASSERT_TRUE(covered);
    ASSERT_EQ(covered->at(0, 0), (std::array<std::uint8_t, 3>{255, 255, 255})) << "the cover is not shown";
    client_->uncover();
    EXPECT_TRUE(showsTheStillPictureAt(place->width, place->height)) << "after the cover went";
}

// ---- Time -----------------------------------------------------------------------------------------

TEST_F(LiveWindow, MouseMotionOverTheWindowDoesNotHurryTheWipes) {
    start();
    if (HasFatalFailure()) return;
    reachPicture();
    if (HasFatalFailure()) return;
    const auto place = client_->place(window_);
    ASSERT_TRUE(place);

    std::atomic<bool> moving{true};
    std::thread mouse([&] {
        XClient hand(x_.display());
        for (int step = 0; moving.load(); ++step) {
            hand.moveMouseTo(place->x + 100 + step % 200, place->y + 100 + (step / 3) % 200);
            std::this_thread::sleep_for(1ms);
        }
    });
    std::this_thread::sleep_for(300ms);
    client_->focus(window_);
    const auto pressed = client_->press({"Return"});
    const auto ending = run_->waitFor(20s);
    const auto took = Clock::now() - pressed;
    moving.store(false);
    mouse.join();
    ASSERT_TRUE(ending) << "the wipes did not end";
    EXPECT_TRUE(folder_.gameStarted());
    // A generous bound: a mouse that hurries the frames takes a fraction of the time.
    EXPECT_GT(took, wipesTake * 85 / 100)
        << "the wipes took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
        << " ms with the mouse moving";
}

TEST_F(LiveWindow, KeysPressedAtRandomMomentsEndTheScenesWithinAQuarterSecond) {
    std::mt19937 random(static_cast<unsigned>(::getpid()));
    std::uniform_int_distribution<int> phase(0, 400);
    std::vector<long> latencies;
    // Two stars and two dots: a frame changes a few small rectangles, so one that is not sent to
    // the server at once can wait long for others to push it out.
    folder_.write(introfolder::settings, settingsHolding(10.0f));
    // Six rounds, twelve presses: enough to catch a key that waits for a fetch; the spread of the
    // latency over hundreds of presses is the benchmark's (bench/run).
    for (int round = 0; round < 6 && !HasFailure(); ++round) {
        start();
        if (HasFatalFailure()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(phase(random)));
        client_->focus(window_);
        auto took = timeUntil(
            client_->press({"space"}), [&] { return showsThePicture(); }, 3s);
        ASSERT_TRUE(took) << "the star scene did not end, round " << round;
        latencies.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(*took).count());

        std::this_thread::sleep_for(std::chrono::milliseconds(300 + phase(random)));
        client_->focus(window_);
        took = timeUntil(
            client_->press({"space"}), [&] { return showsTheFirstWipe(); }, 3s);
        ASSERT_TRUE(took) << "the picture scene did not end, round " << round;
        latencies.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(*took).count());
        endRun();
    }
    // A press that waits for a one-second hole is late three to four times in five: such a fault
    // leaves at most one of twelve presses late in fewer than one run in a thousand. On a machine
    // shared with a full test run one press in fifty may be late for other reasons.
    std::vector<long> late;
    std::ranges::copy_if(latencies, std::back_inserter(late),
                         [](long ms) { return ms > keyLatencyBound.count(); });
    EXPECT_LE(late.size(), 1u) << "presses later than " << keyLatencyBound.count()
                               << " ms: " << ::testing::PrintToString(late);
    if (!latencies.empty())
        RecordProperty("largest_ms", static_cast<int>(*std::ranges::max_element(latencies)));
}

TEST_F(LiveWindow, TheStarSceneSleepsBetweenFrames) {
    start();
    if (HasFatalFailure()) return;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const long before = cpuTicksOf(pid_);
    const auto from = Clock::now();
    std::this_thread::sleep_for(3s);
    const double cpu = static_cast<double>(cpuTicksOf(pid_) - before) / static_cast<double>(ticksPerSecond);
    const double wall = std::chrono::duration<double>(Clock::now() - from).count();
    ASSERT_FALSE(run_->waitFor(0ms)) << "the intro ended";
    // A spin takes a whole core; the scene needs a few per cent of one.
    EXPECT_LT(cpu / wall, 0.4) << cpu << " CPU seconds in " << wall << " s";
}

// ---- The prompt and the hand-off ------------------------------------------------------------

TEST_F(LiveWindow, AKeyInTheWindowAnswersThePrompt) {
    reachPrompt();
    if (HasFatalFailure()) return;
    pressInWindow({"k"});
    const auto ending = run_->waitFor(2s);
    ASSERT_TRUE(ending) << "the window's key did not answer the prompt";
    EXPECT_TRUE(ending->exited);
    EXPECT_EQ(ending->status, 255);
    run_->readFor(100ms);
    // All of it: the report, the prompt, and the line end after the answer, so that the shell's
    // prompt begins a line of its own. (The terminal shows each "\r\n" as "\r\r\n".)
    EXPECT_TRUE(text_pattern::matches(
        run_->shown(), std::string("\r\r\nFile not found in module ZARIZUDA at address ") +
                           text_pattern::address + "\r\r\n\r\r\nHit any key to return to system\r\r\n"))
        << ::testing::PrintToString(run_->shown());
    EXPECT_FALSE(folder_.gameStarted());
}

TEST_F(LiveWindow, TheGameGetsNoDescriptorOfTheIntros) {
    // What the game finds when started on the same terminal by itself.
    IntroFolder alone;
    useListingGame(alone);
    {
        ConsoleRun game({(alone / introfolder::game).string()}, alone.path(), environment(),
                        displayVariables());
        ASSERT_TRUE(game.waitFor(10s));
    }
    const std::vector<int> given = descriptorsTheGameFound(alone.path());
    ASSERT_FALSE(given.empty());

    start();
    if (HasFatalFailure()) return;
    reachPicture();
    if (HasFatalFailure()) return;
    pressInWindow({"Return"});
    ASSERT_TRUE(run_->waitFor(20s)) << "no hand-off";
    ASSERT_TRUE(folder_.gameStarted());
    EXPECT_EQ(descriptorsTheGameFound(folder_.path()), given);
}

}  // namespace
