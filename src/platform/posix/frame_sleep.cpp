#include "platform/posix/frame_sleep.h"

#include <cerrno>
#include <ctime>

bool sleepUntil(FrameDeadline deadline) {
    // The steady clock is CLOCK_MONOTONIC, so its time points are that clock's readings. A sleep
    // to an absolute time does not drift, and a signal ends it whatever the handler's flags.
    const auto since =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    const timespec until{static_cast<time_t>(since / 1'000'000'000),
                         static_cast<long>(since % 1'000'000'000)};
    return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != EINTR;
}
