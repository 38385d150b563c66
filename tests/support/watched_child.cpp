/*
 * Keeps a pidfd for one forked child and signals, awaits and reaps the child through it. watch()
 * comes first; waitFor() then polls until the child ends, reaps it and stores the result. end()
 * reads that result to know whether a kill and a wait are still due.
 */
#include "support/watched_child.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Through the system calls: the C library's wrappers are not declared for C++ in every version.
int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
void pidfdSignal(int pidfd, int number) { ::syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0); }

}  // namespace

void WatchedChild::watch(pid_t child) {
    pid_ = child;
    pidfd_ = pidfdOpen(child);
    if (pidfd_ < 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        throw std::runtime_error("pidfd_open failed");
    }
}

WatchedChild::~WatchedChild() { end(); }

void WatchedChild::end() {
    // Negative before watch() and after an earlier end(), so a second call, or the destructor's,
    // does nothing.
    if (pidfd_ < 0) return;
    if (!ending_) {
        pidfdSignal(pidfd_, SIGKILL);
        siginfo_t info{};
        ::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED);
    }
    ::close(pidfd_);
    pidfd_ = -1;
}

void WatchedChild::signal(int number) const { pidfdSignal(pidfd_, number); }

std::optional<ChildEnding> WatchedChild::waitFor(std::chrono::milliseconds deadline) {
    // The waitid below reaps the child, which works once, so later calls return the stored result.
    if (ending_) return ending_;
    pollfd ended{pidfd_, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&ended, 1, static_cast<int>(deadline.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return std::nullopt;
    siginfo_t info{};
    if (::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED) != 0) return std::nullopt;
    // exit(3) gives {true, 3}; death by SIGKILL gives {false, 9}.
    ending_ = ChildEnding{info.si_code == CLD_EXITED, info.si_status};
    return ending_;
}
