/*
 * Turns the sound output's low-queue event into a handler call: poll() records it as pending and,
 * unless delivery is held or no handler is set, runs the handler in that same poll.
 */
#include "intro/event_trap.h"

#include "music/sound_output.h"
#include "numeric/check_flag.h"

EventTrap::EventTrap(SoundOutput& output, std::atomic<bool>& checkFlag)
    : output_(output), checkFlag_(checkFlag) {}

void EventTrap::enable() {
    const bool wasOff = !enabled_ && !held_;
    if (wasOff) output_.arm();
    const bool changed = !enabled_ || held_;
    enabled_ = true;
    held_ = false;
    raiseCheckFlag(checkFlag_);
    if (changed && pending_) scheduleDelivery();
}

void EventTrap::suspend() {
    if (!enabled_ && !held_) output_.arm();
    held_ = true;
    // pending_ is kept, so a later enable() can still schedule the undelivered event.
    due_ = false;
}

void EventTrap::setHandler(std::int16_t threshold, std::function<void()> handler) {
    output_.setThreshold(threshold);
    handler_ = std::move(handler);
    if (enabled_ && pending_ && !held_) scheduleDelivery();
}

void EventTrap::scheduleDelivery() {
    if (!handler_) return;
    due_ = true;
    raiseCheckFlag(checkFlag_);
}

void EventTrap::poll() {
    // Taken first, so the event is consumed even when ignored; repeats merge into the pending one.
    if (output_.takeLowQueueEvent() && (enabled_ || held_) && !pending_) {
        pending_ = true;
        if (!held_) scheduleDelivery();
    }
    if (!due_) return;
    deliver();
}

void EventTrap::deliver() {
    raiseCheckFlag(checkFlag_);
    due_ = false;
    pending_ = false;
    // Until the handler calls enable() or returns, a nested poll() only records a new event.
    held_ = true;
    handler_();
    if (enabled_) {
        held_ = false;
        if (pending_) scheduleDelivery();
    }
}
