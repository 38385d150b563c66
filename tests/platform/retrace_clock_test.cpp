#include "platform/posix/retrace_clock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(RetraceClock, AClockStartedAgainGoesOnFromWhereItStopped) {
    RetraceClock clock;
    clock.start(nullptr, 1ms);
    std::uint64_t seen = 0;
    ASSERT_EQ(clock.waitForTick(seen), Wait::Tick);
    ASSERT_EQ(clock.waitForTick(seen), Wait::Tick);
    clock.stop();
    const std::uint64_t atStop = clock.serial();
    EXPECT_GE(atStop, seen);
    EXPECT_EQ(clock.waitForTick(seen), Wait::Woken);  // a stopped clock has no ticks to wait for
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(clock.serial(), atStop);
    clock.start(nullptr, 1ms);
    EXPECT_GE(clock.serial(), atStop);  // never back to a tick that was already shown
    seen = atStop;
    ASSERT_EQ(clock.waitForTick(seen), Wait::Tick);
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
    EXPECT_EQ(clock.waitForTick(seen), Wait::Woken);
    EXPECT_EQ(seen, 0u);
}

TEST(RetraceClock, AWakeGoesBeforeATickAndTheTickIsFoundNext) {
    RetraceClock clock;
    clock.start(nullptr, std::chrono::microseconds(100));
    std::uint64_t seen = 0;
    ASSERT_EQ(clock.waitForTick(seen), Wait::Tick);
    std::uint64_t elsewhere = seen;
    ASSERT_EQ(clock.waitForTick(elsewhere), Wait::Tick);  // now a tick has begun that `seen` has not seen
    clock.wake();
    const std::uint64_t before = seen;
    EXPECT_EQ(clock.waitForTick(seen), Wait::Woken);
    EXPECT_EQ(seen, before);
    EXPECT_EQ(clock.waitForTick(seen), Wait::Tick);
    EXPECT_GT(seen, before);
}

TEST_F(StillClock, AWakeFromAnotherThreadEndsAWait) {
    Wait result = Wait::Tick;
    std::thread waiter([&] { result = clock.waitForTick(seen); });
    clock.wake();
    waiter.join();
    EXPECT_EQ(result, Wait::Woken);
}

TEST_F(StillClock, StoppingEndsAWait) {
    Wait result = Wait::Tick;
    std::thread waiter([&] { result = clock.waitForTick(seen); });
    clock.stop();
    waiter.join();
    EXPECT_EQ(result, Wait::Woken);
}

// A pipe in the place of the display's connection, and ticks 2 s apart: a wait that ignored the
// pipe would end on the tick.
class WatchedClock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe(ends), 0);
        clock.watch(ends[0]);
        clock.start(nullptr, 2s);
    }
    void TearDown() override {
        clock.watch(-1);
        close(ends[0]);
        close(ends[1]);
    }
    void send() { ASSERT_EQ(write(ends[1], "k", 1), 1); }
    RetraceClock clock;
    std::uint64_t seen = 0;
    int ends[2] = {-1, -1};
};

TEST_F(WatchedClock, WhatTheConnectionSendsEndsAWaitAtOnce) {
    Wait result = Wait::Tick;
    std::thread waiter([&] { result = clock.waitForTick(seen); });
    std::this_thread::sleep_for(5ms);
    send();
    waiter.join();
    EXPECT_EQ(result, Wait::Display);
    EXPECT_EQ(seen, 0u);
}

TEST_F(WatchedClock, UnreadInputEndsEveryWaitAndAWakeStillGoesFirst) {
    send();
    EXPECT_EQ(clock.waitForTick(seen), Wait::Display);
    EXPECT_EQ(clock.waitForTick(seen), Wait::Display) << "the input is the reader's to take";
    clock.wake();
    EXPECT_EQ(clock.waitForTick(seen), Wait::Woken);
}

TEST(RetraceClockWatching, AQuietConnectionLeavesTheTicksAsTheyWere) {
    RetraceClock clock;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    clock.watch(ends[0]);
    clock.start(nullptr, 1ms);
    std::uint64_t seen = 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(clock.waitForTick(seen), Wait::Tick);
    EXPECT_GE(seen, 3u);
    clock.watch(-1);
    close(ends[0]);
    close(ends[1]);
}

// The connection watched is the last one given: what an earlier one sends no longer ends a wait.
TEST(RetraceClockWatching, OnlyTheLastConnectionGivenIsWatched) {
    RetraceClock clock;
    int first[2];
    int second[2];
    ASSERT_EQ(pipe(first), 0);
    ASSERT_EQ(pipe(second), 0);
    clock.watch(first[0]);
    clock.start(nullptr, 50ms);
    clock.watch(second[0]);
    ASSERT_EQ(write(first[1], "k", 1), 1);
    std::uint64_t seen = 0;
    EXPECT_EQ(clock.waitForTick(seen), Wait::Tick) << "the first connection still ended the wait";
    ASSERT_EQ(write(second[1], "k", 1), 1);
    EXPECT_EQ(clock.waitForTick(seen), Wait::Display);
    clock.watch(-1);
    for (int end : {first[0], first[1], second[0], second[1]}) close(end);
}

// A descriptor that epoll cannot watch (a plain file, always readable) is still watched.
TEST(RetraceClockWatching, ADescriptorEpollRefusesIsStillWatched) {
    RetraceClock clock;
    const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    clock.start(nullptr, 2s);
    clock.watch(file);
    std::uint64_t seen = 0;
    EXPECT_EQ(clock.waitForTick(seen), Wait::Display) << "the wait ended on the tick";
    clock.watch(-1);
    close(file);
}

}  // namespace
