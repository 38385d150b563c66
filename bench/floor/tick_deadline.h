#pragma once
// The floor loops' row of absolute deadlines, 1/60 s apart on the monotonic clock.

#include <time.h>

inline constexpr long nanosecondsPerSecond = 1000000000L;
inline constexpr long tickNs = nanosecondsPerSecond / 60;

inline void advanceOneTick(timespec& deadline) {
    deadline.tv_nsec += tickNs;
    if (deadline.tv_nsec >= nanosecondsPerSecond) {
        deadline.tv_nsec -= nanosecondsPerSecond;
        ++deadline.tv_sec;
    }
}
