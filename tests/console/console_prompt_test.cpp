// The error stop's prompt on a console (a pseudo-terminal for standard input and output): a key
// typed during the short pause before the prompt waits is neither echoed nor taken as the answer;
// a key then ends the program with 255; a signal at the prompt ends it within a second with
// 128 + the signal's number. Every way out leaves the terminal's settings exactly as they were.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <thread>

#include "support/console_run.h"
#include "support/intro_folder.h"
#include "support/xvfb_server.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* prompt = "Hit any key to return to system";

// The font is missing: the report comes at step 3, then the prompt.
class ConsolePrompt : public ::testing::Test {
protected:
    void SetUp() override {
        if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
        std::filesystem::remove(folder_ / introfolder::font);
        run_.emplace(std::vector<std::string>{builtProgram("zarizuda")}, folder_.path(), dummyDrivers(),
                     displayVariables());
        before_ = run_->settings();
        ASSERT_TRUE(run_->waitForText(prompt, 10s)) << "no prompt; the console shows: " << run_->shown();
    }
    // What the console showed after the prompt.
    std::string afterThePrompt() const {
        return run_->shown().substr(run_->shown().find(prompt) + std::strlen(prompt));
    }

    IntroFolder folder_;
    std::optional<ConsoleRun> run_;
    std::vector<unsigned char> before_;
};

TEST_F(ConsolePrompt, AKeyDuringThePauseIsNotEchoedAndTheNextKeyAnswers) {
    std::this_thread::sleep_for(30ms);  // well inside the pause
    run_->type("q");
    run_->readFor(500ms);  // past the pause
    EXPECT_FALSE(run_->waitFor(0ms)) << "the key typed during the pause was taken as the answer";
    EXPECT_EQ(afterThePrompt().find('q'), std::string::npos) << "the key was echoed: " << afterThePrompt();

    run_->type("k");
    const auto ending = run_->waitFor(2s);
    ASSERT_TRUE(ending) << "the key did not answer the prompt";
    EXPECT_TRUE(ending->exited);
    EXPECT_EQ(ending->status, 255);
    EXPECT_EQ(afterThePrompt().find_first_of("qk"), std::string::npos) << "echoed: " << afterThePrompt();
    EXPECT_EQ(run_->settings(), before_) << "the terminal's settings changed";
}

class SignalAtThePrompt : public ConsolePrompt, public ::testing::WithParamInterface<int> {};

TEST_P(SignalAtThePrompt, EndsWithinASecondWithTheSignalsStatus) {
    std::this_thread::sleep_for(400ms);  // waiting for the key now
    run_->signal(GetParam());
    const auto ending = run_->waitFor(1000ms);
    ASSERT_TRUE(ending) << "still at the prompt a second after the signal";
    EXPECT_TRUE(ending->exited) << "killed by signal " << ending->status << " instead of ending by itself";
    EXPECT_EQ(ending->status, 128 + GetParam());
    EXPECT_EQ(run_->settings(), before_) << "the terminal's settings changed";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtThePrompt, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// Stopped at the prompt (Ctrl+Z) and continued (fg): the shell has put its own mode in meanwhile,
// and the prompt's is applied again, so one key answers it without an echo or an Enter.
TEST_F(ConsolePrompt, AStopAndAContinueApplyThePromptsModeAgain) {
    std::this_thread::sleep_for(400ms);  // waiting for the key now
    run_->signal(SIGSTOP);
    ASSERT_TRUE(run_->waitUntilStopped(2s)) << "the intro did not stop";
    run_->setSettings(before_);  // as the shell does when the job stops
    run_->signal(SIGCONT);
    run_->readFor(300ms);
    run_->type("k");
    const auto ending = run_->waitFor(2s);
    ASSERT_TRUE(ending) << "the key did not answer the prompt after the continue";
    EXPECT_TRUE(ending->exited);
    EXPECT_EQ(ending->status, 255);
    EXPECT_EQ(afterThePrompt().find('k'), std::string::npos) << "echoed: " << afterThePrompt();
    EXPECT_EQ(run_->settings(), before_) << "the terminal's settings changed";
}

// The X server lost while the intro shows its window, on a console: in the star scene, where the
// report follows and the lost display answers the prompt at once, as closing the window does;
// and at the prompt of a report that came first (the font missing). Either way the intro ends
// with 255 and leaves the terminal's settings exactly as they were.
enum class LostWhen { InTheStarScene, AtThePrompt };
void PrintTo(LostWhen when, std::ostream* out) {
    *out << (when == LostWhen::AtThePrompt ? "AtThePrompt" : "InTheStarScene");
}

class LostDisplayOnAConsole : public ::testing::TestWithParam<LostWhen> {};

TEST_P(LostDisplayOnAConsole, EndsWith255AndTheTerminalAsItWas) {
    if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
    XvfbServer x;
    if (!x.available()) GTEST_SKIP() << "Xvfb is not installed";
    const IntroFolder folder;
    if (GetParam() == LostWhen::AtThePrompt) std::filesystem::remove(folder / introfolder::font);
    ConsoleRun run({builtProgram("zarizuda")}, folder.path(),
                   {{"DISPLAY", x.display()}, {"SDL_AUDIODRIVER", "dummy"}}, displayVariables());
    const auto before = run.settings();
    ASSERT_TRUE(x.findWindow("zarizuda", 60000)) << "no window appeared";
    if (GetParam() == LostWhen::AtThePrompt) {
        ASSERT_TRUE(run.waitForText(prompt, 10s)) << "no prompt; the console shows: " << run.shown();
        std::this_thread::sleep_for(400ms);  // waiting for the key now
    } else {
        std::this_thread::sleep_for(1s);
    }
    x.kill();
    const auto ending = run.waitFor(2s);
    ASSERT_TRUE(ending) << "still running after the display was lost; the console shows: " << run.shown();
    EXPECT_TRUE(ending->exited) << "killed by signal " << ending->status;
    EXPECT_EQ(ending->status, 255);
    EXPECT_NE(run.shown().find(" in module ZARIZUDA at address "), std::string::npos) << run.shown();
    EXPECT_EQ(run.shown().find("X connection"), std::string::npos) << run.shown();
    EXPECT_EQ(run.settings(), before) << "the terminal's settings changed";
    EXPECT_FALSE(folder.gameStarted());
}

INSTANTIATE_TEST_SUITE_P(Moments, LostDisplayOnAConsole,
                         ::testing::Values(LostWhen::InTheStarScene, LostWhen::AtThePrompt),
                         [](const auto& test) {
                             return std::string(test.param == LostWhen::AtThePrompt ? "AtThePrompt"
                                                                                    : "InTheStarScene");
                         });

}  // namespace
