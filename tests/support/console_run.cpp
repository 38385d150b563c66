/*
 * Starts a program on the slave side of a new pseudo-terminal and drives it from the master side.
 * Keys are written to the master, and what comes back is appended to shown_ only while a wait or a
 * read runs, so shown() is as fresh as the last of them. The slave stays open here for the whole
 * run, which keeps the terminal and its settings reachable after the program has ended. Signals,
 * the wait for the end and the final kill go through child_.
 */
#include "support/console_run.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "support/child_process.h"

ConsoleRun::ConsoleRun(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                       const std::map<std::string, std::string>& environment,
                       const std::vector<std::string>& unset) {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // All that allocates is done before the fork, as the child should make only system calls until
    // it execs. The pointers lead into arguments and envp, so neither may change after this.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> envp = mergedEnvironment(environment, unset);
    auto argvPointers = nullTerminatedPointers(arguments);
    auto envpPointers = nullTerminatedPointers(envp);
    const std::string where = directory.string();

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // A new session comes first: TIOCSCTTY gives a controlling terminal only to a session leader
    // that has none.
    if (pid == 0) {
        ::setsid();
        // Standard error goes to /dev/null, so that shown_ does not mix it with standard output.
        const int quiet = ::open("/dev/null", O_WRONLY);
        // The slave becomes the controlling terminal and then standard input and output. A step
        // that fails ends the child with 127, through _exit so that the test's own exit handlers
        // do not run twice.
        if (::ioctl(slave_, TIOCSCTTY, 0) != 0 || ::dup2(slave_, STDIN_FILENO) < 0 ||
            ::dup2(slave_, STDOUT_FILENO) < 0 || ::dup2(quiet, STDERR_FILENO) < 0 ||
            ::chdir(where.c_str()) != 0)
            ::_exit(127);
        ::close(master_);
        ::close(slave_);
        ::execve(arguments[0].c_str(), argvPointers.data(), envpPointers.data());
        ::_exit(127);
    }
    child_.watch(pid);
}

ConsoleRun::~ConsoleRun() {
    child_.end();  // before the terminal goes, as a hang-up would reach the program first
    ::close(slave_);
    ::close(master_);
}

bool ConsoleRun::readOnce(int timeoutMs) {
    pollfd in{master_, POLLIN, 0};
    // False covers a timeout, an error and an end alike; the callers look at their own clock and
    // not at this result.
    if (::poll(&in, 1, timeoutMs) <= 0) return false;
    char buffer[1024];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    shown_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool ConsoleRun::waitForText(const std::string& text, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The whole of shown_ is searched, so text that came before this call satisfies it at once,
    // even with a deadline of zero.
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
    // The cast drops fractions of a millisecond, so one is added: with 0.4 ms left, poll waits 1
    // ms where 0 would make the loop spin.
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now())
        readOnce(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()) +
                 1);
}

void ConsoleRun::type(const std::string& keys) const {
    // A short write counts as a failure too. While the terminal echoes, the keys come back and
    // land in shown_ as well.
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        throw std::runtime_error("typing failed");
}

void ConsoleRun::signal(int number) const { child_.signal(number); }

std::optional<ConsoleEnding> ConsoleRun::waitFor(std::chrono::milliseconds deadline) {
    // Remembered so that only the call that first sees the end spends the 50 ms on reading; later
    // calls return at once.
    const bool endedBefore = ended_;
    const std::optional<ConsoleEnding> ending = child_.waitFor(deadline);
    // What the program showed last, once, as it ends.
    if (ending && !endedBefore) readFor(std::chrono::milliseconds(50));
    ended_ = ending.has_value();
    return ending;
}

std::vector<unsigned char> ConsoleRun::settings() const {
    termios mode;
    std::memset(&mode, 0, sizeof mode);  // padding too, so that equal settings compare equal
    if (::tcgetattr(slave_, &mode) != 0) throw std::runtime_error("tcgetattr failed");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&mode);
    return {bytes, bytes + sizeof mode};
}

void ConsoleRun::setSettings(const std::vector<unsigned char>& bytes) const {
    termios mode;
    if (bytes.size() != sizeof mode) throw std::runtime_error("not a terminal's settings");
    std::memcpy(&mode, bytes.data(), sizeof mode);
    // TCSANOW applies the settings at once, without waiting for pending output or dropping typed
    // input.
    if (::tcsetattr(slave_, TCSANOW, &mode) != 0) throw std::runtime_error("tcsetattr failed");
}

bool ConsoleRun::waitUntilStopped(std::chrono::milliseconds deadline) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    const std::string statFile = "/proc/" + std::to_string(child_.pid()) + "/stat";
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream in(statFile);
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The state follows the program's name, which is in parentheses.
        const auto close = stat.rfind(')');
        // The last parenthesis is the one that counts, as a name may hold one itself: in "42 (a)
        // b) T 1" the character two past it is T. A stat file that cannot be read gives an empty
        // text, and the polling goes on until the deadline.
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
