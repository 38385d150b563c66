#include "platform/posix/retrace_clock.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <csignal>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Wait = RetraceClock::Wait;

TEST(RetraceClock, TheStandardPeriodIsASixtiethOfASecond) {
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::nanoseconds>(RetraceClock::retracePeriod).count(),
              16'666'666);
}

TEST(RetraceClock, EachWaitReturnsOnANewTickAndTheTickRaisesTheCheckFlag) {
    std::atomic<bool> checkFlag{false};
    RetraceClock clock;
    clock.start(&checkFlag, 1ms);
    std::uint64_t seen = 0;
    for (int i = 0; i < 3; ++i) {
        const std::uint64_t before = seen;
        ASSERT_EQ(clock.waitForTick(seen), Wait::Tick);
        EXPECT_GT(seen, before);
        EXPECT_LE(seen, clock.serial());
    }
    EXPECT_TRUE(checkFlag.load());
    clock.stop();
    EXPECT_FALSE(clock.running());
}

// A wait sleeps to the next tick's deadline, not past it: on a loaded machine a wake-up may come
// late and skip a tick now and then, but most waits see every tick in turn.
TEST(RetraceClock, AWaitEndsOnTheNextTickNotTheOneAfter) {
    RetraceClock clock;
    clock.start(nullptr, 20ms);
    std::uint64_t seen = clock.serial();
    int nextTicks = 0;
    constexpr int waits = 30;
    for (int i = 0; i < waits; ++i) {
        const std::uint64_t before = seen;
        ASSERT_EQ(clock.waitForTick(seen), Wait::Tick);
        nextTicks += seen == before + 1;
    }
    EXPECT_GE(nextTicks, waits / 3) << "ticks seen one after another, of " << waits << " waits";
}

TEST(RetraceClock, AClockStartedAgainGoesOnFromWhereItStopped) {
    RetraceClock clock;
    clock.start(nullptr, 1ms);
    std::uint64_t seen = 0;
    ASSERT_EQ(clock.waitForTick(seen), Wait::Tick);
    ASSERT_EQ(clock.waitForTick(seen), Wait::Tick);
    clock.stop();
    const std::uint64_t atStop = clock.serial();
    EXPECT_GE(atStop, seen);
    EXPECT_EQ(clock.waitForTick(seen), Wait::Stopped);  // a stopped clock has no ticks to wait for
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(clock.serial(), atStop);
    clock.start(nullptr, 1ms);
    EXPECT_GE(clock.serial(), atStop);  // never back to a tick that was already shown
    seen = atStop;
    ASSERT_EQ(clock.waitForTick(seen), Wait::Tick);
    EXPECT_GT(seen, atStop);
}

// A clock whose next tick is 2 s away: a wait that a signal did not end returns on that tick.
TEST(RetraceClock, ASignalEndsAWaitAtOnce) {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the sleep ends even so
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    RetraceClock clock;
    clock.start(nullptr, 2s);
    std::uint64_t seen = 0;
    std::atomic<bool> done{false};
    Wait result = Wait::Tick;
    std::thread waiter([&] {
        result = clock.waitForTick(seen);
        done = true;
    });
    // A signal that comes before the sleep begins is lost to it: sent until the wait ends.
    while (!done) {
        pthread_kill(waiter.native_handle(), SIGUSR1);
        std::this_thread::sleep_for(10ms);
    }
    waiter.join();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(result, Wait::Signal);
    EXPECT_EQ(seen, 0u);
}

TEST(RetraceClock, AStoppedClockEndsAWaitAtOnce) {
    RetraceClock clock;
    std::uint64_t seen = 0;
    EXPECT_EQ(clock.waitForTick(seen), Wait::Stopped);
    clock.start(nullptr, std::chrono::hours(1));
    clock.stop();
    EXPECT_EQ(clock.waitForTick(seen), Wait::Stopped);
}

}  // namespace
