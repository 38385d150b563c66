/*
 * Derives the tick number from the time since origin_, so nothing has to count between waits.
 * waitForTick compares it with the caller's last number and sleeps to the next deadline. stop
 * folds the count into serialAtOrigin_ for the next start.
 */
#include "platform/posix/retrace_clock.h"

#include "platform/posix/frame_sleep.h"

using std::chrono::steady_clock;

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
            if (checkFlag_ != nullptr) checkFlag_->store(true, std::memory_order_release);
            return Wait::Tick;
        }
        if (!sleepUntil(deadlineOf(now + 1))) return Wait::Signal;
    }
    return Wait::Stopped;
}
