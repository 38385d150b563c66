#pragma once
// The per-tick logic of the tone output: countdown, next entry, low-queue event, stop when empty.
// tick() runs on the audio side; everything else on the program thread.

#include <atomic>
#include <cstdint>

#include "music/note_queue.h"

class SoundOutput {
public:
    // One tick is 2048 periods of the 1 193 182 Hz timer clock.
    static constexpr std::uint32_t timerHz = 1193182;
    static constexpr std::uint32_t timerPeriodsPerTick = 2048;

    SoundOutput(NoteQueue& queue, std::atomic<bool>& checkFlag);

    // Audio side: one tick. Returns the frequency sounding during this tick, 0 for silence.
    std::uint16_t tick();

    // Program side.
    void start();  // start the output if it is stopped
    bool running() const { return running_.load(std::memory_order_acquire); }
    void setThreshold(std::int16_t threshold);  // 1..32, else "Illegal function call"
    void arm() { armed_.store(true, std::memory_order_release); }
    bool armed() const { return armed_.load(std::memory_order_acquire); }
    // Whether the low-queue event occurred since the last question; asking clears it.
    bool takeLowQueueEvent();
    // Only while the audio side is stopped: silence and an empty queue.
    void silenceAndEmpty();

    NoteQueue& queue() { return queue_; }

private:
    void stopSounding();
    void recordLowQueueEventIfDue(const NoteQueue::Taken& taken);

    NoteQueue& queue_;
    std::atomic<bool>& checkFlag_;
    std::atomic<bool> running_{false};
    std::atomic<bool> armed_{false};
    std::atomic<bool> event_{false};
    std::atomic<std::uint16_t> threshold_{1};
    // Audio side only.
    std::uint16_t ticksLeft_ = 0;
    std::uint16_t frequency_ = 0;
};
