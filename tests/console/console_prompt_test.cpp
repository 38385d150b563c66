// The error stop's prompt on a console (a pseudo-terminal for standard input and output): a key
// typed during the short pause before the prompt waits is neither echoed nor taken as the answer;
// a key then ends the program with 255; a signal at the prompt ends it within a second with
// 128 + the signal's number. Every way out leaves the terminal's settings exactly as they were.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <thread>

#include "console_run.h"
#include "intro_folder.h"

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

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtThePrompt, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

}  // namespace
