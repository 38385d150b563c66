// The floor of any 60 Hz program: a loop that only sleeps to the next of a row of absolute
// deadlines 1/60 s apart, one wake-up a tick and nothing else. bench/run measures it beside the
// intro, so that the intro's cost can be read as a multiple of what waiting alone costs.

#include <time.h>

#include "tick_deadline.h"

int main() {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    while (true) {  // until bench/run ends it
        advanceOneTick(deadline);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    }
}
