/*
 * Reads the realtime clock for the local time of day and the monotonic clock for steady seconds.
 */
#include "platform/posix/time_of_day.h"

#include <ctime>

TimeOfDay localTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    TimeOfDay time;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec == 60 ? 59 : local.tm_sec;  // a leap second stays in its minute
    // Cut, not rounded, so it stays within 0 to 99: 987,654,321 ns gives 98.
    time.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
    return time;
}

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
