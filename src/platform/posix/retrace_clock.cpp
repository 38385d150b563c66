#include "platform/posix/retrace_clock.h"

using std::chrono::steady_clock;

void RetraceClock::start(std::atomic<bool>* checkFlag, Period period) {
    std::lock_guard lock(mutex_);
    if (running_) return;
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
    changed_.notify_all();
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

bool RetraceClock::waitForTick(std::uint64_t& seen) {
    std::unique_lock lock(mutex_);
    while (true) {
        // A wake goes first: the caller polls and asks again, and then finds the tick at once.
        if (woken_) {
            woken_ = false;
            return false;
        }
        if (!running_) return false;
        const std::uint64_t now = serialAt(steady_clock::now());
        if (now != seen) {
            seen = now;
            if (checkFlag_ != nullptr) checkFlag_->store(true, std::memory_order_release);
            return true;
        }
        changed_.wait_until(lock, deadlineOf(now + 1));
    }
}

void RetraceClock::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}
