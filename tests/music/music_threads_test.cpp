// The player on the program thread and the output ticking on a thread of its own, sharing only
// the queue and the flags; meant to run under ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "music/music_player.h"
#include "music/note_queue.h"
#include "music/sound_output.h"

TEST(MusicThreads, AnOutputTickingOnItsOwnThreadPlaysEveryQueuedNote) {
    NoteQueue queue;
    std::atomic<bool> checkFlag{false};
    SoundOutput output(queue, checkFlag);
    output.arm();
    output.setThreshold(1);

    std::mutex mutex;
    std::condition_variable changed;
    bool producerDone = false;
    // The player asks to wait after finding the queue full; the output may have made room
    // already by the time the wait begins.
    MusicPlayer player(output, [&] {
        std::unique_lock lock(mutex);
        changed.notify_all();  // the output has just been started
        changed.wait(lock, [&] { return !queue.full(); });
    });

    std::uint64_t soundingTicks = 0;
    std::thread device([&] {
        std::unique_lock lock(mutex);
        for (int budget = 0; budget < 1000000; ++budget) {
            // Sleeps while the output is stopped: it only ticks a running output.
            changed.wait(lock, [&] { return output.running() || producerDone; });
            if (!output.running()) break;
            lock.unlock();
            const std::uint16_t frequency = output.tick();
            lock.lock();
            if (frequency != 0) ++soundingTicks;
            changed.notify_all();
        }
    });

    // At tempo 120 a 32nd note sounds 31 ticks and rests 4: two entries per note.
    std::string notes;
    for (int i = 0; i < 100; ++i) notes += "cdefgab"[i % 7];
    constexpr int strings = 5;
    player.play("mbt120l32o3");
    for (int i = 0; i < strings; ++i) player.play(notes);
    {
        std::lock_guard lock(mutex);
        producerDone = true;
        changed.notify_all();
    }
    device.join();

    EXPECT_EQ(soundingTicks, std::uint64_t{strings} * 100 * 31);
    EXPECT_EQ(queue.size(), 0);
    EXPECT_FALSE(output.running());
    EXPECT_TRUE(output.takeLowQueueEvent()) << "the very last note starts with one tone queued";
}
