#include "platform/posix/retrace_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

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
        ASSERT_TRUE(clock.waitForTick(seen));
        EXPECT_GT(seen, before);
        EXPECT_LE(seen, clock.serial());
    }
    EXPECT_TRUE(checkFlag.load());
    clock.stop();
    EXPECT_FALSE(clock.running());
}

TEST(RetraceClock, AClockStartedAgainGoesOnFromWhereItStopped) {
    RetraceClock clock;
    clock.start(nullptr, 1ms);
    std::uint64_t seen = 0;
    ASSERT_TRUE(clock.waitForTick(seen));
    ASSERT_TRUE(clock.waitForTick(seen));
    clock.stop();
    const std::uint64_t atStop = clock.serial();
    EXPECT_GE(atStop, seen);
    EXPECT_FALSE(clock.waitForTick(seen));  // a stopped clock has no ticks to wait for
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(clock.serial(), atStop);
    clock.start(nullptr, 1ms);
    EXPECT_GE(clock.serial(), atStop);  // never back to a tick that was already shown
    seen = atStop;
    ASSERT_TRUE(clock.waitForTick(seen));
    EXPECT_GT(seen, atStop);
}

// A clock whose next tick is an hour away: only a wake can end a wait.
class StillClock : public ::testing::Test {
protected:
    void SetUp() override { clock.start(nullptr, std::chrono::hours(1)); }
    RetraceClock clock;
    std::uint64_t seen = 0;
};

TEST_F(StillClock, AWakeThatCameBeforeTheWaitEndsIt) {
    clock.wake();
    EXPECT_FALSE(clock.waitForTick(seen));
    EXPECT_EQ(seen, 0u);
}

TEST(RetraceClock, AWakeGoesBeforeATickAndTheTickIsFoundNext) {
    RetraceClock clock;
    clock.start(nullptr, std::chrono::microseconds(100));
    std::uint64_t seen = 0;
    ASSERT_TRUE(clock.waitForTick(seen));
    std::uint64_t elsewhere = seen;
    ASSERT_TRUE(clock.waitForTick(elsewhere));  // now a tick has begun that `seen` has not seen
    clock.wake();
    const std::uint64_t before = seen;
    EXPECT_FALSE(clock.waitForTick(seen));
    EXPECT_EQ(seen, before);
    EXPECT_TRUE(clock.waitForTick(seen));
    EXPECT_GT(seen, before);
}

TEST_F(StillClock, AWakeFromAnotherThreadEndsAWait) {
    bool result = true;
    std::thread waiter([&] { result = clock.waitForTick(seen); });
    clock.wake();
    waiter.join();
    EXPECT_FALSE(result);
}

TEST_F(StillClock, StoppingEndsAWait) {
    bool result = true;
    std::thread waiter([&] { result = clock.waitForTick(seen); });
    clock.stop();
    waiter.join();
    EXPECT_FALSE(result);
}

}  // namespace
