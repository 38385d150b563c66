/*
 * Runs a program on a pseudo-terminal so that a test can type to it, read what it shows and see
 * how it ends. The parent keeps both ends: the master carries keys in and output back, and the
 * slave gives the terminal's settings even after the child has gone. Output is gathered in one
 * growing string, but only while a method is reading. The child is signalled and awaited through a
 * pidfd, and its ending is collected once and remembered, which the destructor relies on.
 */
#include "console_run.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"

namespace {

// Called by number through syscall. A pidfd stays tied to this one process, even if its pid is
// later given to another.
int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
void pidfdSignal(int pidfd, int number) { ::syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0); }

}  // namespace

ConsoleRun::ConsoleRun(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                       const std::map<std::string, std::string>& environment,
                       const std::vector<std::string>& unset) {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // Everything the child needs is built before the fork, leaving it only system calls to make
    // before execve.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> envp = mergedEnvironment(environment, unset);
    auto argvPointers = nullTerminatedPointers(arguments);
    auto envpPointers = nullTerminatedPointers(envp);
    const std::string where = directory.string();

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // Only a session leader can take a controlling terminal, so setsid comes before TIOCSCTTY.
    // Standard error goes to /dev/null and never mixes with the shown text. A failed step leaves
    // by _exit(127), so the child never runs on into the test's code.
    if (pid_ == 0) {
        ::setsid();
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (::ioctl(slave_, TIOCSCTTY, 0) != 0 || ::dup2(slave_, STDIN_FILENO) < 0 ||
            ::dup2(slave_, STDOUT_FILENO) < 0 || ::dup2(quiet, STDERR_FILENO) < 0 ||
            ::chdir(where.c_str()) != 0)
            ::_exit(127);
        ::close(master_);
        ::close(slave_);
        ::execve(arguments[0].c_str(), argvPointers.data(), envpPointers.data());
        ::_exit(127);
    }
    pidfd_ = pidfdOpen(pid_);
    if (pidfd_ < 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error("pidfd_open failed");
    }
}

ConsoleRun::~ConsoleRun() {
    // An ending already collected has reaped the child. Otherwise it is killed and waited for, so
    // no zombie stays behind.
    if (!ending_) {
        pidfdSignal(pidfd_, SIGKILL);
        siginfo_t info{};
        ::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED);
    }
    ::close(pidfd_);
    ::close(slave_);
    ::close(master_);
}

bool ConsoleRun::readOnce(int timeoutMs) {
    pollfd in{master_, POLLIN, 0};
    // False means no output was added: the time ran out, or poll or read failed.
    if (::poll(&in, 1, timeoutMs) <= 0) return false;
    char buffer[1024];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    shown_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool ConsoleRun::waitForText(const std::string& text, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    // Searches all output so far, so text that came earlier or arrived split over two reads is
    // found.
    while (shown_.find(text) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        readOnce(static_cast<int>(left.count()));
    }
    return true;
}

void ConsoleRun::readFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    // The cast drops fractions, so with 0.4 ms left the timeout would be 0 and the loop would
    // spin; the added 1 makes it wait.
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now())
        readOnce(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()) +
                 1);
}

void ConsoleRun::type(const std::string& keys) const {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        throw std::runtime_error("typing failed");
}

void ConsoleRun::signal(int number) const { pidfdSignal(pidfd_, number); }

std::optional<ConsoleEnding> ConsoleRun::waitFor(std::chrono::milliseconds deadline) {
    // waitid can collect the child only once, so later calls get the stored ending.
    if (ending_) return ending_;
    pollfd ended{pidfd_, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&ended, 1, static_cast<int>(deadline.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return std::nullopt;
    siginfo_t info{};
    if (::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED) != 0) return std::nullopt;
    // si_status is the exit code if the child exited, otherwise the number of the signal that
    // ended it.
    ending_ = ConsoleEnding{info.si_code == CLD_EXITED, info.si_status};
    // Gathers output still waiting in the terminal, so the shown text includes the program's last
    // words.
    readFor(std::chrono::milliseconds(50));
    return ending_;
}

std::vector<unsigned char> ConsoleRun::settings() const {
    termios mode;
    std::memset(&mode, 0, sizeof mode);  // padding too, so that equal settings compare equal
    if (::tcgetattr(slave_, &mode) != 0) throw std::runtime_error("tcgetattr failed");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&mode);
    return {bytes, bytes + sizeof mode};
}
