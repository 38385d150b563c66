#include "platform/posix/frame_sleep.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

namespace {

timespec untilDeadline(FrameSleep::Deadline deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
    const long long ns = left.count() > 0 ? left.count() : 0;
    return timespec{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
}

bool readable(const pollfd& entry) { return (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0; }

bool readable(std::uint32_t events) { return (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0; }

}  // namespace

void FrameSleep::prepare() {
    if (bell_ >= 0) return;
    const int bell = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (bell < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    bell_ = bell;
    // Without a descriptor to spare for it, ppoll serves: the intro needs none more than before.
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    epoll_event entry{};
    entry.events = EPOLLIN;
    entry.data.fd = bell;
    if (epoll_ >= 0 && epoll_ctl(epoll_, EPOLL_CTL_ADD, bell, &entry) != 0) stopEpoll();
    if (epoll_ >= 0 && display_ >= 0) watch(std::exchange(display_, -1));
}

FrameSleep::~FrameSleep() {
    stopEpoll();
    if (bell_ >= 0) close(bell_);
}

void FrameSleep::stopEpoll() {
    if (epoll_ >= 0) close(epoll_);
    epoll_ = -1;
}

void FrameSleep::watch(int descriptor) {
    if (epoll_ >= 0) {
        // A connection closed under us has left the set already: nothing to remove then.
        if (display_ >= 0) epoll_ctl(epoll_, EPOLL_CTL_DEL, display_, nullptr);
        epoll_event entry{};
        entry.events = EPOLLIN;
        entry.data.fd = descriptor;
        if (descriptor >= 0 && epoll_ctl(epoll_, EPOLL_CTL_ADD, descriptor, &entry) != 0) stopEpoll();
    }
    display_ = descriptor;
}

FrameSleep::Woke FrameSleep::sleepUntil(Deadline deadline) {
    if (epoll_ >= 0) return epollUntil(deadline);
    return pollUntil(deadline);
}

void FrameSleep::takeRings() {
    std::uint64_t rings = 0;
    [[maybe_unused]] const ssize_t taken = read(bell_, &rings, sizeof rings);  // clears the count
}

FrameSleep::Woke FrameSleep::epollUntil(Deadline deadline) {
    epoll_event events[2];
    const timespec timeout = untilDeadline(deadline);
    const int ready = epoll_pwait2(epoll_, events, 2, &timeout, nullptr);
    if (ready < 0 && errno == ENOSYS) {  // a kernel before 5.11
        stopEpoll();
        return pollUntil(deadline);
    }
    if (ready < 0) return errno == EINTR ? Woke::Interrupted : Woke::Deadline;
    bool display = false;
    bool bell = false;
    for (int i = 0; i < ready; ++i) {
        if (events[i].data.fd == bell_)
            bell = true;
        else if (readable(events[i].events))
            display = true;
    }
    if (bell) takeRings();
    if (display) return Woke::Display;
    return bell ? Woke::Bell : Woke::Deadline;
}

FrameSleep::Woke FrameSleep::pollUntil(Deadline deadline) {
    pollfd entries[2] = {{bell_, POLLIN, 0}, {display_, POLLIN, 0}};  // a bell of -1 is left out
    const nfds_t count = display_ >= 0 ? 2 : 1;
    const timespec timeout = untilDeadline(deadline);
    const int ready = ppoll(entries, count, &timeout, nullptr);
    if (ready < 0) return errno == EINTR ? Woke::Interrupted : Woke::Deadline;
    if (ready == 0) return Woke::Deadline;
    if (readable(entries[0])) takeRings();
    if (count == 2 && (entries[1].revents & POLLNVAL) != 0) display_ = -1;  // closed under us: not again
    if (count == 2 && readable(entries[1])) return Woke::Display;
    return Woke::Bell;
}

void FrameSleep::ring() {
    if (bell_ < 0) return;  // no sleep yet: the ringer's own flag is read before the first
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(bell_, &one, sizeof one);  // only fails when full
}
