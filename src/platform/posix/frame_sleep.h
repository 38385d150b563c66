#pragma once
// The one sleep of the main thread in a frame: until the tick's deadline, until the display
// server's connection has something to read, or until another thread (the sound output) rings.
// A key pressed in the window then wakes the thread at once, and a frame in which nothing
// arrived costs one wake-up and no look at the window's events. The descriptors are watched
// through epoll, registered once: a ppoll on the same two costs the kernel about 10 us more at
// every wake-up on this kind of host, half as much again as the sleep itself. Where epoll or its
// wait to a nanosecond deadline is not to be had, ppoll serves.

#include <atomic>
#include <chrono>

class FrameSleep {
public:
    using Deadline = std::chrono::steady_clock::time_point;
    enum class Woke {
        Deadline,
        Display,      // the watched connection has something to read
        Bell,         // ring() was called, before the sleep or during it
        Interrupted,  // by a signal
    };

    FrameSleep() = default;
    ~FrameSleep();
    FrameSleep(const FrameSleep&) = delete;
    FrameSleep& operator=(const FrameSleep&) = delete;

    // Makes the bell, once; before the first sleep and before any other thread may ring. Throws
    // std::system_error when no descriptor is left for it, which is reported like any shortage.
    void prepare();
    // The connection to watch from now on; -1 for none.
    void watch(int descriptor);
    Woke sleepUntil(Deadline deadline);
    // Thread-safe and async-signal-safe: ends the current sleep, or the next one.
    void ring();

private:
    Woke pollUntil(Deadline deadline);
    Woke epollUntil(Deadline deadline);
    void takeRings();
    void stopEpoll();

    std::atomic<int> bell_{-1};  // an eventfd: a ring before the sleep is kept until the sleep takes it
    int display_ = -1;
    int epoll_ = -1;  // the bell and the display registered; -1 when ppoll serves
};
