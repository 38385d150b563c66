/*
 * Runs a program in a forked child and follows it through a pidfd, which keeps naming that one
 * process even if its number is reused. The constructor starts the child, signal() reaches it
 * through the descriptor, and waitFor() polls the descriptor and reaps the child. The ending is
 * then kept in ending_, which later calls of waitFor() and the destructor go by.
 */
#include "intro_run.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"

namespace {

// Through the system calls: the C library's wrappers are not declared for C++ in every version.
int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
void pidfdSignal(int pidfd, int number) { ::syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0); }

}  // namespace

IntroRun::IntroRun(const std::string& program, const std::filesystem::path& directory,
                   const std::map<std::string, std::string>& environment,
                   const std::vector<std::string>& unset)
    : outputFile_(directory / "intro-output") {
    // Everything that allocates is built before the fork, so the child has only system calls left
    // to make.
    std::vector<std::string> argv{program};
    std::vector<std::string> envp = mergedEnvironment(environment, unset);
    auto argvPointers = nullTerminatedPointers(argv);
    auto envpPointers = nullTerminatedPointers(envp);
    const std::string where = directory.string();
    const std::string output = outputFile_.string();

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int input = ::open("/dev/null", O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit skips the exit handlers and stream buffers copied from the test. A failed set-up
        // or exec shows as an ordinary exit with 127.
        if (input < 0 || out < 0 || ::dup2(input, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::chdir(where.c_str()) != 0)
            ::_exit(127);
        ::execve(program.c_str(), argvPointers.data(), envpPointers.data());
        ::_exit(127);
    }
    pidfd_ = pidfdOpen(pid_);
    // The destructor does not run for a constructor that throws, so the child is killed and reaped
    // here.
    if (pidfd_ < 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error("pidfd_open failed");
    }
}

IntroRun::~IntroRun() {
    // A child already reaped by waitFor must not be waited for again.
    if (!ending_) {
        pidfdSignal(pidfd_, SIGKILL);
        siginfo_t info{};
        ::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED);
    }
    ::close(pidfd_);
}

void IntroRun::signal(int number) const { pidfdSignal(pidfd_, number); }

std::optional<RunEnding> IntroRun::waitFor(std::chrono::milliseconds deadline) {
    if (ending_) return ending_;
    pollfd ended{pidfd_, POLLIN, 0};
    int ready = 0;
    do {
        // The pidfd turns readable when the process ends. A deadline of 0 ms only looks, and an
        // interrupted poll starts again with the whole deadline.
        ready = ::poll(&ended, 1, static_cast<int>(deadline.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return std::nullopt;
    siginfo_t info{};
    if (::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED) != 0) return std::nullopt;
    // An exit with 143 gives {true, 143}, a death by SIGTERM {false, 15}.
    ending_ = RunEnding{info.si_code == CLD_EXITED, info.si_status};
    return ending_;
}

std::string IntroRun::output() const {
    std::ifstream in(outputFile_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
