// The floor of any 60 Hz program: a loop that only sleeps to the next of a row of absolute
// deadlines 1/60 s apart, one wake-up a tick and nothing else. bench/run measures it beside the
// intro, so that the intro's cost can be read as a multiple of what waiting alone costs.

#include <time.h>

namespace {

constexpr long nanosecondsPerSecond = 1000000000L;
constexpr long tickNs = nanosecondsPerSecond / 60;

void advance(timespec& deadline) {
    deadline.tv_nsec += tickNs;
    if (deadline.tv_nsec >= nanosecondsPerSecond) {
        deadline.tv_nsec -= nanosecondsPerSecond;
        ++deadline.tv_sec;
    }
}

}  // namespace

int main() {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    while (true) {  // until bench/run ends it
        advance(deadline);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    }
}
