#pragma once
// The retrace signal on a desktop: a thread that sleeps until each absolute deadline of a steady
// 60 Hz clock, counts the tick, raises the runtime's check flag (so that a due refresh is shown
// even by steps that do not wait) and wakes whoever waits for the tick.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class RetraceClock {
public:
    using Period = std::chrono::steady_clock::duration;
    static constexpr Period retracePeriod =
        std::chrono::duration_cast<Period>(std::chrono::duration<std::int64_t, std::ratio<1, 60>>(1));

    RetraceClock() = default;
    ~RetraceClock();
    RetraceClock(const RetraceClock&) = delete;
    RetraceClock& operator=(const RetraceClock&) = delete;

    // Starts ticking (if not yet ticking); each tick raises checkFlag when it is given.
    void start(std::atomic<bool>* checkFlag, Period period = retracePeriod);
    void stop();
    bool running() const { return ticker_.joinable(); }

    // Ticks begun since start.
    std::uint64_t serial() const;
    // Blocks until the serial differs from `seen` (then stores it there and returns true) or
    // until wake() (returns false, also when a tick has begun as well). A wake that came while
    // nobody waited ends the next wait.
    bool waitForTick(std::uint64_t& seen);
    // Thread-safe and short: called from the audio side.
    void wake();

private:
    void run(std::chrono::steady_clock::time_point origin, Period period);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t serial_ = 0;
    bool woken_ = false;
    bool stopping_ = false;
    std::atomic<bool>* checkFlag_ = nullptr;
    std::thread ticker_;
};
