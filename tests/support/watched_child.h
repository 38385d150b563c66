#pragma once
// A forked child watched through a pidfd, so that a test can tell whether it ended by itself
// (and with which status) or was killed by a signal, and can signal it without racing the reuse
// of its process number. A child still running when the watcher goes is killed.

#include <chrono>
#include <optional>

#include <sys/types.h>

struct ChildEnding {
    bool exited = false;  // ended by itself, with `status`
    int status = 0;       // the exit status, or the number of the signal that killed it
};

class WatchedChild {
public:
    WatchedChild() = default;
    ~WatchedChild();
    WatchedChild(const WatchedChild&) = delete;
    WatchedChild& operator=(const WatchedChild&) = delete;

    // Watches the child just forked; throws when it cannot be watched (it is killed then).
    void watch(pid_t child);
    pid_t pid() const { return pid_; }
    void signal(int number) const;
    // Kills a child still running and waits for it to go; the destructor does this too.
    void end();
    // How the child ended, or none when it was still running at the deadline.
    std::optional<ChildEnding> waitFor(std::chrono::milliseconds deadline);

private:
    int pidfd_ = -1;
    pid_t pid_ = -1;
    std::optional<ChildEnding> ending_;
};
