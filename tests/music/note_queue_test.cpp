/*
 * Pushes entries straight into a NoteQueue and pops them again, with no output or player taking
 * part. Each test keeps its own idea of what is inside and compares it with the order of the
 * entries, the size, and the separate count of tones, which a pop reports as it stood before the
 * entry left.
 */
#include "music/note_queue.h"

#include <gtest/gtest.h>

#include "music_rig.h"

TEST(NoteQueue, AcceptsThirtyEightEntriesAndTheNextOnceOneIsTaken) {
    NoteQueue queue;
    for (int i = 0; i < NoteQueue::capacity; ++i)
        ASSERT_TRUE(queue.tryPush(tone(static_cast<std::uint16_t>(i + 1), 440))) << i;
    EXPECT_TRUE(queue.full());
    EXPECT_FALSE(queue.tryPush(gap(1)));
    EXPECT_EQ(queue.size(), 38);

    ASSERT_TRUE(queue.pop().has_value());
    EXPECT_TRUE(queue.tryPush(gap(99)));
    EXPECT_FALSE(queue.tryPush(gap(1)));
}

TEST(NoteQueue, CountsTonesAndRestsButNotGaps) {
    NoteQueue queue;
    ASSERT_TRUE(queue.tryPush(tone(171, 131)));
    ASSERT_TRUE(queue.tryPush(gap(24)));
    ASSERT_TRUE(queue.tryPush(tone(130, 0)));  // a rest
    EXPECT_EQ(queue.toneCount(), 2);
    EXPECT_EQ(queue.size(), 3);

    const struct {
        NoteEntry entry;
        std::uint16_t toneCountBefore;
    } expected[] = {{tone(171, 131), 2}, {gap(24), 1}, {tone(130, 0), 1}};
    for (const auto& e : expected) {
        const auto taken = queue.pop();
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(taken->entry, e.entry);
        EXPECT_EQ(taken->toneCountBefore, e.toneCountBefore);
    }
    EXPECT_FALSE(queue.pop().has_value());
    EXPECT_EQ(queue.toneCount(), 0);
}

// Positions and tone totals both wrap: run far past the ring's position range and past 65536
// tones while keeping a few entries in, and check order and counts all the way.
TEST(NoteQueue, KeepsOrderAndCountsAcrossManyWrapArounds) {
    NoteQueue queue;
    std::uint32_t pushed = 0;
    std::uint32_t popped = 0;
    // The ticks carry the entry's number, so a lost or swapped entry shows up as a mismatch. Every
    // third entry is a gap, and a tone whose number divides by 7 is a rest, which still counts as
    // a tone.
    const auto entryNumber = [](std::uint32_t n) {
        return n % 3 == 2 ? gap(static_cast<std::uint16_t>(n & 0xFFFF))
                          : tone(static_cast<std::uint16_t>(n & 0xFFFF), static_cast<std::uint16_t>(n % 7));
    };
    int tonesInside = 0;
    while (popped < 200000) {
        // Runs from 0 to 40. Levels 39 and 40 lie above the capacity of 38, so there the refused
        // push ends the filling.
        const int fill = static_cast<int>(pushed % 41);  // varies the level, sometimes to full
        while (queue.size() < fill && queue.tryPush(entryNumber(pushed))) {
            if (entryNumber(pushed).kind == EntryKind::Tone) ++tonesInside;
            ++pushed;
        }
        ASSERT_EQ(queue.size(), static_cast<int>(pushed - popped));
        ASSERT_EQ(queue.toneCount(), tonesInside);
        const auto taken = queue.pop();
        if (!taken) {
            // With pushed at 0 the fill level is 0 and the queue empty; without this push the loop
            // would stay there for good.
            ASSERT_TRUE(queue.tryPush(entryNumber(pushed)));
            if (entryNumber(pushed).kind == EntryKind::Tone) ++tonesInside;
            ++pushed;
            continue;
        }
        ASSERT_EQ(taken->entry, entryNumber(popped)) << popped;
        // Compared before tonesInside is lowered, because the reported count still includes the
        // entry just taken.
        ASSERT_EQ(taken->toneCountBefore, tonesInside);
        if (taken->entry.kind == EntryKind::Tone) --tonesInside;
        ++popped;
    }
}

TEST(NoteQueue, ClearEmptiesEntriesAndCount) {
    NoteQueue queue;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(queue.tryPush(tone(10, 440)));
    queue.clear();
    EXPECT_EQ(queue.size(), 0);
    EXPECT_EQ(queue.toneCount(), 0);
    EXPECT_FALSE(queue.pop().has_value());
    ASSERT_TRUE(queue.tryPush(tone(7, 220)));
    EXPECT_EQ(queue.pop()->entry, tone(7, 220));
}
