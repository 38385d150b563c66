/*
 * Queues entries by hand and ticks the output directly, so each call to tick stands for one step
 * of the sound device. An entry is taken when the one before has used up its ticks, and taking a
 * tone is what can record the low-queue event. That event needs the output armed and a threshold
 * set, and it is asked for after every tick to learn exactly when it came.
 */
#include "music/sound_output.h"

#include <gtest/gtest.h>

#include <vector>

#include "music_rig.h"
#include "support/error_matchers.h"

namespace {

class SoundOutputTest : public ::testing::Test {
protected:
    void queue(std::initializer_list<NoteEntry> entries) {
        for (const NoteEntry& entry : entries) ASSERT_TRUE(rig.queue.tryPush(entry));
    }
    // Ticks until stopped, and the ticks (counted from 1) after which the event was reported.
    std::vector<int> ticksWithEvent() {
        std::vector<int> at;
        for (int tick = 1; rig.output.running() && tick < 100000; ++tick) {
            rig.output.tick();
            if (rig.output.takeLowQueueEvent()) at.push_back(tick);
        }
        return at;
    }

    MusicRig rig;
};

}  // namespace

TEST_F(SoundOutputTest, SoundsEachEntryForExactlyItsTicksThenStopsByItself) {
    queue({tone(3, 440), gap(2), tone(1, 220), tone(2, 0)});
    EXPECT_EQ(rig.output.tick(), 0) << "a stopped output takes nothing";
    EXPECT_EQ(rig.queue.size(), 4);

    rig.output.start();
    EXPECT_TRUE(rig.output.running());
    // The entries last 3 + 2 + 1 + 2 = 8 ticks. The ninth value is the tick that finds the queue
    // empty and stops the output.
    const std::vector<std::uint16_t> expected = {440, 440, 440, 0, 0, 220, 0, 0, 0};
    EXPECT_EQ(rig.tickUntilStopped(), expected);
    EXPECT_FALSE(rig.output.running());
    EXPECT_EQ(rig.output.tick(), 0);
}

TEST_F(SoundOutputTest, RecordsTheEventWhenTheToneCountGoesFromTheThresholdToOneLess) {
    rig.output.arm();
    rig.output.setThreshold(2);
    queue({tone(2, 440), gap(1), tone(2, 330), gap(1), tone(2, 220), gap(1)});
    rig.output.start();

    // The first tone takes the count from 3 to 2, the second from 2 to 1. Tone and gap fill ticks
    // 1 to 3, so the second tone starts on tick 4; the third, from 1 to 0, records nothing.
    EXPECT_EQ(ticksWithEvent(), std::vector<int>{4}) << "when the second of three tones starts";
    EXPECT_TRUE(rig.checkFlag.load());
    EXPECT_FALSE(rig.output.takeLowQueueEvent()) << "asking clears the event";
}

TEST_F(SoundOutputTest, AGapNeverRecordsTheEvent) {
    rig.output.arm();
    rig.output.setThreshold(1);
    // The gap is taken while one tone is queued, yet only the tone that follows it counts.
    queue({tone(1, 440), gap(1), tone(1, 330)});
    rig.output.start();
    EXPECT_EQ(ticksWithEvent(), std::vector<int>{3});
}

TEST_F(SoundOutputTest, NothingIsRecordedOrReportedWhileNotArmed) {
    rig.output.setThreshold(1);
    queue({tone(1, 440)});
    rig.output.start();
    EXPECT_TRUE(ticksWithEvent().empty());
    EXPECT_FALSE(rig.checkFlag.load());
}

TEST_F(SoundOutputTest, RefusesAThresholdOutsideOneToThirtyTwo) {
    for (const int refused : {0, 33, -1, 32767})
        EXPECT_ERROR_STOP(rig.output.setThreshold(static_cast<std::int16_t>(refused)),
                          "Illegal function call");
    rig.output.setThreshold(1);
    rig.output.setThreshold(32);
}

TEST_F(SoundOutputTest, SilenceAndEmptyCutsOffWhatIsLeft) {
    queue({tone(100, 440), tone(100, 220)});
    rig.output.start();
    EXPECT_EQ(rig.output.tick(), 440);
    rig.output.silenceAndEmpty();
    EXPECT_FALSE(rig.output.running());
    EXPECT_EQ(rig.queue.size(), 0);
    EXPECT_EQ(rig.queue.toneCount(), 0);
    queue({tone(1, 330)});
    rig.output.start();
    // The first tone still had 99 ticks to go when it was cut off; hearing 330 at once shows that
    // this remainder went with the queue.
    EXPECT_EQ(rig.output.tick(), 330) << "a restart begins with a fresh entry";
}
