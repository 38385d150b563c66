// The report when standard output cannot take it: a pipe whose reader has gone, a pipe that is
// full and never read, a full device, or no standard output at all. The report is lost, but the
// run still ends by itself within seconds with 255, neither killed by SIGPIPE nor hanging.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/intro_folder.h"
#include "support/xvfb_server.h"

using namespace std::chrono_literals;

namespace {

struct Output {
    const char* name;
    // The file actions that give the child its standard output; the descriptors to close after
    // the spawn go into `ours`.
    std::function<void(posix_spawn_file_actions_t&, std::vector<int>& ours)> give;
};

void PrintTo(const Output& c, std::ostream* out) { *out << c.name; }

void asStandardOutput(posix_spawn_file_actions_t& actions, int fd) {
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
}

const Output outputs[] = {
    {"PipeWithoutReader",
     [](posix_spawn_file_actions_t& actions, std::vector<int>& ours) {
         int fds[2];
         ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
         ::close(fds[0]);
         asStandardOutput(actions, fds[1]);
         ours.push_back(fds[1]);
     }},
    {"FullPipeNeverRead",
     [](posix_spawn_file_actions_t& actions, std::vector<int>& ours) {
         int fds[2];
         ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
         const std::vector<char> block(4096, 'x');
         while (::write(fds[1], block.data(), block.size()) > 0) {}
         ASSERT_EQ(errno, EAGAIN);
         // The child's end blocks, as a shell's pipe does.
         ASSERT_EQ(::fcntl(fds[1], F_SETFL, 0), 0);
         asStandardOutput(actions, fds[1]);
         ours.push_back(fds[0]);
         ours.push_back(fds[1]);
     }},
    {"FullDevice",
     [](posix_spawn_file_actions_t& actions, std::vector<int>&) {
         posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
     }},
};

using GiveOutput = std::function<void(posix_spawn_file_actions_t&, std::vector<int>&)>;

// Runs the intro in a folder without its font (the report comes at step 3, after the display has
// opened) with the standard output `give` makes; its wait status, or none when it was still
// running after 10 s (it is killed then).
std::optional<int> runWithOutput(const GiveOutput& give,
                                 const std::map<std::string, std::string>& environment) {
    IntroFolder folder;
    std::filesystem::remove(folder / introfolder::font);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::vector<int> ours;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    give(actions, ours);
    posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
    std::string program = builtProgram("zarizuda");
    std::vector<std::string> argv{program};
    std::vector<std::string> envp = mergedEnvironment(environment, displayVariables());
    auto argvPointers = nullTerminatedPointers(argv);
    auto envpPointers = nullTerminatedPointers(envp);
    // SIGPIPE as the default action in the child, whatever the test runner set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argvPointers.data(),
                                      envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) throw std::runtime_error("posix_spawn failed");

    int status = 0;
    const auto end = std::chrono::steady_clock::now() + 10s;
    pid_t done = 0;
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    for (const int fd : ours) ::close(fd);
    if (done != 0) return status;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return std::nullopt;
}

void expectEndedWith255(const std::optional<int>& status) {
    ASSERT_TRUE(status) << "still running after 10 s";
    ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 255);
}

class UnwritableOutput : public ::testing::TestWithParam<Output> {};

TEST_P(UnwritableOutput, TheRunStillEndsWith255) {
    if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
    expectEndedWith255(runWithOutput(GetParam().give, dummyDrivers()));
}

INSTANTIATE_TEST_SUITE_P(Outputs, UnwritableOutput, ::testing::ValuesIn(outputs),
                         [](const auto& test) { return std::string(test.param.name); });

// Without a standard output at all, the next descriptor opened would take its number: in a window
// on an X server that is the connection to the server, and the report would go into it.
TEST(UnwritableOutputOnXvfb, AClosedOutputIsNotTakenByTheWindowsConnection) {
    if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
    XvfbServer x;
    if (!x.available()) GTEST_SKIP() << "Xvfb is not installed";
    const GiveOutput closed = [](posix_spawn_file_actions_t& actions, std::vector<int>&) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    };
    expectEndedWith255(runWithOutput(closed, {{"DISPLAY", x.display()}, {"SDL_AUDIODRIVER", "dummy"}}));
}

}  // namespace
