#include "platform/posix/retrace_clock.h"

using std::chrono::steady_clock;

void RetraceClock::start(std::atomic<bool>* checkFlag, Period period) {
    std::lock_guard lock(mutex_);
    if (running_) return;
    sleep_.prepare();
    origin_ = steady_clock::now();
    period_ = period;
    checkFlag_ = checkFlag;
    running_ = true;
}

void RetraceClock::stop() {
    {
        std::lock_guard lock(mutex_);
        if (!running_) return;
        serialAtOrigin_ = serialAt(steady_clock::now());
        running_ = false;
    }
    sleep_.ring();
}

bool RetraceClock::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::uint64_t RetraceClock::serial() const {
    std::lock_guard lock(mutex_);
    return serialAt(steady_clock::now());
}

std::uint64_t RetraceClock::serialAt(TimePoint now) const {
    if (!running_ || now < origin_) return serialAtOrigin_;
    return serialAtOrigin_ + static_cast<std::uint64_t>((now - origin_) / period_);
}

RetraceClock::TimePoint RetraceClock::deadlineOf(std::uint64_t tick) const {
    return origin_ + static_cast<std::int64_t>(tick - serialAtOrigin_) * period_;
}

RetraceClock::Wait RetraceClock::waitForTick(std::uint64_t& seen) {
    while (true) {
        TimePoint deadline;
        {
            std::lock_guard lock(mutex_);
            // A wake goes first: the caller polls and asks again, and then finds the tick at once.
            if (woken_) {
                woken_ = false;
                return Wait::Woken;
            }
            if (!running_) return Wait::Woken;
            const std::uint64_t now = serialAt(steady_clock::now());
            if (now != seen) {
                seen = now;
                if (checkFlag_ != nullptr) checkFlag_->store(true, std::memory_order_release);
                return Wait::Tick;
            }
            deadline = deadlineOf(now + 1);
        }
        // A ring after the flags were read is kept by the sleep, which then ends at once.
        switch (sleep_.sleepUntil(deadline)) {
            case FrameSleep::Woke::Display: return Wait::Display;
            case FrameSleep::Woke::Interrupted: return Wait::Woken;
            case FrameSleep::Woke::Deadline:
            case FrameSleep::Woke::Bell: break;
        }
    }
}

void RetraceClock::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    sleep_.ring();
}
