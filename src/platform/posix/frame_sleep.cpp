#include "platform/posix/frame_sleep.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace {

timespec untilDeadline(FrameSleep::Deadline deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
    const long long ns = left.count() > 0 ? left.count() : 0;
    return timespec{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
}

bool readable(const pollfd& entry) { return (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0; }

}  // namespace

void FrameSleep::prepare() {
    if (bell_ >= 0) return;
    const int bell = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (bell < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    bell_ = bell;
}

FrameSleep::~FrameSleep() {
    if (bell_ >= 0) close(bell_);
}

FrameSleep::Woke FrameSleep::sleepUntil(Deadline deadline) {
    pollfd entries[2] = {{bell_, POLLIN, 0}, {display_, POLLIN, 0}};  // a bell of -1 is left out
    const nfds_t count = display_ >= 0 ? 2 : 1;
    const timespec timeout = untilDeadline(deadline);
    const int ready = ppoll(entries, count, &timeout, nullptr);
    if (ready < 0) return errno == EINTR ? Woke::Interrupted : Woke::Deadline;
    if (ready == 0) return Woke::Deadline;
    if (readable(entries[0])) {
        std::uint64_t rings = 0;
        [[maybe_unused]] const ssize_t taken = read(bell_, &rings, sizeof rings);  // clears the count
    }
    if (count == 2 && (entries[1].revents & POLLNVAL) != 0) display_ = -1;  // closed under us: not again
    if (count == 2 && readable(entries[1])) return Woke::Display;
    return Woke::Bell;
}

void FrameSleep::ring() {
    if (bell_ < 0) return;  // no sleep yet: the ringer's own flag is read before the first
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(bell_, &one, sizeof one);  // only fails when full
}
