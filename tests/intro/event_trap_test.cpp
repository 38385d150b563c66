#include "intro/event_trap.h"

#include <gtest/gtest.h>

#include <atomic>

#include "music/note_queue.h"
#include "music/sound_output.h"

namespace {

// A trap over a real sound output whose queue we fill and tick by hand, so the low-queue event
// arrives exactly when a test makes the last queued note start.
class EventTrapTest : public ::testing::Test {
protected:
    std::atomic<bool> checkFlag{false};
    NoteQueue queue;
    SoundOutput output{queue, checkFlag};
    EventTrap trap{output, checkFlag};
    int deliveries = 0;

    // Queues one tone and plays it to its start: with threshold 1 that records the event.
    void raiseEvent() {
        ASSERT_TRUE(queue.tryPush({EntryKind::Tone, 1, 440}));
        output.start();
        while (queue.size() > 0) output.tick();
    }

    // pollEvents: the trap's part runs only when the check flag is set.
    void poll() {
        if (!checkFlag.exchange(false)) return;
        trap.poll();
    }
};

}  // namespace

TEST_F(EventTrapTest, DeliversAnEventToTheHandlerAtTheNextPoll) {
    trap.enable();
    trap.setHandler(1, [this] { ++deliveries; });
    poll();
    raiseEvent();
    EXPECT_TRUE(checkFlag.load());
    poll();
    EXPECT_EQ(deliveries, 1);
    poll();
    poll();
    EXPECT_EQ(deliveries, 1);
}

TEST_F(EventTrapTest, AnEventDuringTheHandlerIsDeliveredOnceAfterIt) {
    trap.enable();
    trap.setHandler(1, [this] {
        if (++deliveries == 1) {
            raiseEvent();
            poll();  // a poll inside the handler delivers nothing: held while it runs
            raiseEvent();
            poll();
        }
    });
    raiseEvent();
    poll();
    EXPECT_EQ(deliveries, 1);
    EXPECT_TRUE(trap.pending() || trap.due());
    poll();
    EXPECT_EQ(deliveries, 2);
    poll();
    EXPECT_EQ(deliveries, 2);
}

TEST_F(EventTrapTest, NothingIsDeliveredAfterSuspend) {
    trap.enable();
    trap.setHandler(1, [this] { ++deliveries; });
    trap.suspend();
    for (int i = 0; i < 3; ++i) {
        raiseEvent();
        poll();
    }
    EXPECT_EQ(deliveries, 0);
    EXPECT_TRUE(trap.pending());
}

TEST_F(EventTrapTest, APendingEventWaitsUntilAHandlerIsInstalled) {
    trap.enable();
    raiseEvent();
    poll();
    EXPECT_TRUE(trap.pending());
    EXPECT_FALSE(trap.due());
    trap.setHandler(1, [this] { ++deliveries; });
    poll();
    EXPECT_EQ(deliveries, 1);
    EXPECT_FALSE(trap.pending());
}

TEST_F(EventTrapTest, NoEventIsRecordedBeforeTheTrapArmsTheDetection) {
    raiseEvent();
    EXPECT_FALSE(output.takeLowQueueEvent());
    trap.enable();
    trap.setHandler(1, [this] { ++deliveries; });
    poll();
    EXPECT_EQ(deliveries, 0);
}
