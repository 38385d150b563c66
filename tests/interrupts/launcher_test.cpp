// What a launcher hands the intro on its way in: a standard error that is a pipe it never reads,
// and signals it set to be ignored (nohup's SIGHUP, a background job's SIGINT and SIGQUIT).

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "support/intro_folder.h"
#include "support/intro_run.h"

using namespace std::chrono_literals;

namespace {

// A pipe filled to the brim and never read; the intro's end blocks, as a shell's pipe does.
class FullPipe {
public:
    FullPipe() {
        if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 failed");
        const std::vector<char> block(4096, 'x');
        while (::write(fds_[1], block.data(), block.size()) > 0) {}
        if (errno != EAGAIN || ::fcntl(fds_[1], F_SETFL, 0) != 0) throw std::runtime_error("filling failed");
    }
    ~FullPipe() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;
    int writeEnd() const { return fds_[1]; }

private:
    int fds_[2]{-1, -1};
};

// The font missing: a report at step 3 with a cause line for standard error. The report and 255
// follow at once, though standard error takes nothing.
TEST(Launcher, AFullStandardErrorNeverReadHoldsNothingUp) {
    if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
    IntroFolder folder;
    std::filesystem::remove(folder / introfolder::font);
    const FullPipe errors;
    IntroRun run(builtProgram("zarizuda"), folder.path(), dummyDrivers(), displayVariables(),
                 {.standardError = errors.writeEnd()});
    const auto ending = run.waitFor(5s);
    ASSERT_TRUE(ending) << "still running 5 s after the start: held by its standard error";
    EXPECT_TRUE(ending->exited) << "killed by signal " << ending->status;
    EXPECT_EQ(ending->status, 255);
    EXPECT_NE(run.output().find("File not found in module ZARIZUDA at address "), std::string::npos)
        << run.output();
}

// A signal the intro was started with ignored stays ignored: the star scene goes on; the ones not
// ignored still end it.
class InheritedIgnoredSignal : public ::testing::TestWithParam<int> {};

TEST_P(InheritedIgnoredSignal, StaysIgnored) {
    if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
    const IntroFolder folder;
    IntroRun run(builtProgram("zarizuda"), folder.path(), dummyDrivers(), displayVariables(),
                 {.ignoredSignals = {GetParam()}});
    std::this_thread::sleep_for(1000ms);
    ASSERT_FALSE(run.waitFor(0ms)) << "the intro ended before the signal: " << run.output();
    run.signal(GetParam());
    EXPECT_FALSE(run.waitFor(1500ms)) << "the ignored signal ended the intro";
    run.signal(SIGTERM);
    const auto ending = run.waitFor(1000ms);
    ASSERT_TRUE(ending) << "still running a second after SIGTERM";
    EXPECT_TRUE(ending->exited) << "killed by signal " << ending->status;
    EXPECT_EQ(ending->status, 128 + SIGTERM);
    EXPECT_FALSE(folder.gameStarted());
}

INSTANTIATE_TEST_SUITE_P(Signals, InheritedIgnoredSignal, ::testing::Values(SIGHUP, SIGINT, SIGQUIT),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

}  // namespace
