#include "platform/sdl_retrace_clock.h"

#include <algorithm>

RetraceClock::~RetraceClock() { stop(); }

void RetraceClock::start(std::atomic<bool>* checkFlag, Period period) {
    if (ticker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
        checkFlag_ = checkFlag;
    }
    ticker_ = std::thread([this, period] { run(std::chrono::steady_clock::now(), period); });
}

void RetraceClock::stop() {
    if (!ticker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    ticker_.join();
}

std::uint64_t RetraceClock::serial() const {
    std::lock_guard lock(mutex_);
    return serial_;
}

bool RetraceClock::waitForTick(std::uint64_t& seen) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return serial_ != seen || woken_ || stopping_; });
    // A wake goes first: the caller polls and asks again, and then finds the tick at once.
    if (woken_ || serial_ == seen) {
        woken_ = false;
        return false;
    }
    seen = serial_;
    return true;
}

void RetraceClock::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

void RetraceClock::run(std::chrono::steady_clock::time_point origin, Period period) {
    // Deadlines are absolute multiples of the period from the origin, so sleeping late never
    // makes the clock drift; ticks missed while the process was held up are skipped, not caught
    // up in a burst.
    std::int64_t next = 1;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto deadline = origin + next * period;
        if (changed_.wait_until(lock, deadline, [this] { return stopping_; })) break;
        ++serial_;
        if (checkFlag_ != nullptr) checkFlag_->store(true, std::memory_order_release);
        const auto behind = (std::chrono::steady_clock::now() - origin) / period;
        next = std::max<std::int64_t>(next + 1, static_cast<std::int64_t>(behind) + 1);
        lock.unlock();
        changed_.notify_all();
        lock.lock();
    }
}
