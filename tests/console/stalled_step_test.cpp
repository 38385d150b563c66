// A signal while a step never reaches a poll: blocked in the kernel on a named pipe, or computing
// without end (zarizuda-stalling, the intro with such a step after the display opens, on a
// pseudo-terminal whose settings the step has changed). The signal's deadline ends the program
// within a second by itself, with 128 + the signal's number, the terminal's settings put back
// byte for byte, no game started and "ruk.set" as it was.

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/stat.h>

#include "support/console_run.h"
#include "support/intro_folder.h"

using namespace std::chrono_literals;

namespace {

struct Stall {
    const char* how;
    int signal;
};

void PrintTo(const Stall& c, std::ostream* out) { *out << c.how << " " << sigabbrev_np(c.signal); }

std::string caseName(const ::testing::TestParamInfo<Stall>& info) {
    return std::string(info.param.how) + sigabbrev_np(info.param.signal);
}

class StalledStep : public ::testing::TestWithParam<Stall> {};

TEST_P(StalledStep, TheSignalsDeadlineEndsTheProgramWithinASecond) {
    const Stall& c = GetParam();
    if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
    IntroFolder folder;
    ASSERT_EQ(::mkfifo((folder / "stall-fifo").c_str(), 0600), 0);
    const FileState settingsBefore = fileState(folder / introfolder::settings);
    ConsoleRun run({builtProgram("zarizuda-stalling"), c.how}, folder.path(), dummyDrivers(),
                   displayVariables());
    const auto terminalBefore = run.settings();
    ASSERT_TRUE(run.waitForText("stalled", 10s))
        << "the step did not begin; the console shows: " << run.shown();
    ASSERT_NE(run.settings(), terminalBefore) << "the step did not change the terminal";
    std::this_thread::sleep_for(200ms);

    run.signal(c.signal);
    const auto ending = run.waitFor(1000ms);
    ASSERT_TRUE(ending) << "still running a second after the signal";
    EXPECT_TRUE(ending->exited) << "killed by signal " << ending->status << " instead of ending by itself";
    EXPECT_EQ(ending->status, 128 + c.signal);
    EXPECT_EQ(run.settings(), terminalBefore) << "the terminal's settings were not put back";
    EXPECT_FALSE(folder.gameStarted());
    EXPECT_TRUE(fileState(folder / introfolder::settings) == settingsBefore) << "\"ruk.set\" was changed";
}

INSTANTIATE_TEST_SUITE_P(Steps, StalledStep,
                         ::testing::Values(Stall{"open", SIGTERM}, Stall{"open", SIGINT},
                                           Stall{"open", SIGHUP}, Stall{"spin", SIGTERM},
                                           Stall{"spin", SIGINT}, Stall{"spin", SIGHUP}),
                         caseName);

}  // namespace
