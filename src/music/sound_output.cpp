#include "music/sound_output.h"

#include "numeric/check_flag.h"
#include "numeric/error_stop.h"

SoundOutput::SoundOutput(NoteQueue& queue, std::atomic<bool>& checkFlag)
    : queue_(queue), checkFlag_(checkFlag) {}

std::uint16_t SoundOutput::tick() {
    if (!running_.load(std::memory_order_acquire)) return 0;
    if (ticksLeft_ > 0) {
        --ticksLeft_;
        if (ticksLeft_ > 0) return frequency_;
    }
    std::optional<NoteQueue::Taken> taken = queue_.pop();
    if (!taken) {
        stopSounding();
        // The player pushes and then starts the output if it is stopped: an entry pushed between
        // the pop above and the store in stopSounding() may have found the output still running.
        // Looking once more closes that window (the store, the push and both loads are
        // sequentially consistent); such an entry plays from this tick.
        taken = queue_.pop();
        if (!taken) return 0;
        running_.store(true, std::memory_order_release);
    }
    recordLowQueueEventIfDue(*taken);
    ticksLeft_ = taken->entry.ticks;
    frequency_ = taken->entry.kind == EntryKind::Tone ? taken->entry.frequency : 0;
    return frequency_;
}

void SoundOutput::stopSounding() {
    ticksLeft_ = 0;
    frequency_ = 0;
    running_.store(false, std::memory_order_seq_cst);
}

void SoundOutput::recordLowQueueEventIfDue(const NoteQueue::Taken& taken) {
    if (taken.entry.kind != EntryKind::Tone) return;
    if (!armed_.load(std::memory_order_acquire)) return;
    if (taken.toneCountBefore != threshold_.load(std::memory_order_acquire)) return;
    event_.store(true, std::memory_order_release);
    raiseCheckFlag(checkFlag_);
}

void SoundOutput::start() {
    if (!running_.load(std::memory_order_seq_cst)) running_.store(true, std::memory_order_seq_cst);
}

void SoundOutput::setThreshold(std::int16_t threshold) {
    if (threshold < 1 || threshold > 32) stopWithError(errors::illegalFunctionCall);
    threshold_.store(static_cast<std::uint16_t>(threshold), std::memory_order_release);
}

bool SoundOutput::takeLowQueueEvent() {
    if (!armed_.load(std::memory_order_acquire)) return false;
    return event_.exchange(false, std::memory_order_acq_rel);
}

void SoundOutput::silenceAndEmpty() {
    running_.store(false, std::memory_order_release);
    ticksLeft_ = 0;
    frequency_ = 0;
    queue_.clear();
}
