#include "platform/posix/retrace_clock.h"

#include <cerrno>
#include <ctime>

#include "numeric/check_flag.h"

using std::chrono::steady_clock;

namespace {

// The one sleep of the main thread in a frame: to the tick's deadline and no further (at once
// when it has passed). Nothing else ends it but a signal: window events and the sound output's
// event wait for the poll that follows the tick, at most a frame away. False when a signal ended
// it. The steady clock is CLOCK_MONOTONIC, so its time points are that clock's readings; a sleep
// to an absolute time does not drift, and a signal ends it whatever the handler's flags.
bool sleepUntil(steady_clock::time_point deadline) {
    const auto since =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    const timespec until{static_cast<time_t>(since / 1'000'000'000),
                         static_cast<long>(since % 1'000'000'000)};
    return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != EINTR;
}

}  // namespace

void RetraceClock::start(std::atomic<bool>* checkFlag, Period period) {
    if (running_) return;
    origin_ = steady_clock::now();
    period_ = period;
    checkFlag_ = checkFlag;
    running_ = true;
}

void RetraceClock::stop() {
    if (!running_) return;
    // Taken while running_ is still true; after that serialAt returns only the old count.
    serialAtOrigin_ = serialAt(steady_clock::now());
    running_ = false;
}

std::uint64_t RetraceClock::serial() const { return serialAt(steady_clock::now()); }

std::uint64_t RetraceClock::serialAt(TimePoint now) const {
    if (!running_ || now < origin_) return serialAtOrigin_;
    // Whole periods only: at 60 Hz, 40 ms after an origin with serial 10 gives 10 + 2 = 12.
    return serialAtOrigin_ + static_cast<std::uint64_t>((now - origin_) / period_);
}

RetraceClock::TimePoint RetraceClock::deadlineOf(std::uint64_t tick) const {
    return origin_ + static_cast<std::int64_t>(tick - serialAtOrigin_) * period_;
}

RetraceClock::Wait RetraceClock::waitForTick(std::uint64_t& seen) {
    while (running_) {
        const std::uint64_t now = serialAt(steady_clock::now());
        if (now != seen) {
            seen = now;
            raiseCheckFlag(checkFlag_);
            return Wait::Tick;
        }
        if (!sleepUntil(deadlineOf(now + 1))) return Wait::Signal;
    }
    return Wait::Stopped;
}
