#pragma once
// The retrace signal on a desktop: a steady 60 Hz clock whose ticks begin at absolute deadlines
// from its start. Nothing runs between ticks: the tick's number is read off the clock, and a wait
// sleeps until the next deadline itself, so a frame costs the waiting thread one wake-up and no
// other thread any. A wait that returns on a new tick raises the runtime's check flag. The clock
// belongs to the thread that waits on it.

#include <atomic>
#include <chrono>
#include <cstdint>

class RetraceClock {
public:
    using Period = std::chrono::steady_clock::duration;
    static constexpr Period retracePeriod =
        std::chrono::duration_cast<Period>(std::chrono::duration<std::int64_t, std::ratio<1, 60>>(1));

    RetraceClock() = default;
    ~RetraceClock() = default;
    RetraceClock(const RetraceClock&) = delete;
    RetraceClock& operator=(const RetraceClock&) = delete;

    // Starts ticking (if not yet ticking); a wait that sees a new tick raises checkFlag when it is
    // given. A clock started again goes on counting from where it stopped.
    void start(std::atomic<bool>* checkFlag, Period period = retracePeriod);
    // The serial stays where it was until the next start.
    void stop();
    bool running() const { return running_; }

    // Ticks begun since the first start. Deadlines missed while the process was held up count as
    // begun: the clock never drifts and never catches up in a burst.
    std::uint64_t serial() const;
    enum class Wait {
        Tick,     // a new tick: stored in `seen`
        Stopped,  // the clock is not running
        Signal,   // a signal ended the sleep
    };
    // Blocks until the serial differs from `seen`, or until a signal comes.
    Wait waitForTick(std::uint64_t& seen);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    std::uint64_t serialAt(TimePoint now) const;
    TimePoint deadlineOf(std::uint64_t tick) const;

    TimePoint origin_{};
    Period period_ = retracePeriod;
    std::uint64_t serialAtOrigin_ = 0;  // the count carried over from earlier runs
    bool running_ = false;
    std::atomic<bool>* checkFlag_ = nullptr;
};
