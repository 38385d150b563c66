#pragma once
// The record of the one event the program traps: the music player's low-queue event.

#include <atomic>
#include <cstdint>
#include <functional>

class SoundOutput;

class EventTrap {
public:
    EventTrap(SoundOutput& output, std::atomic<bool>& checkFlag);

    void enable();
    void suspend();
    void setHandler(std::int16_t threshold, std::function<void()> handler);

    // The event part of pollEvents, after the check flag was found set and cleared.
    void poll();

    bool enabled() const { return enabled_; }
    bool held() const { return held_; }
    bool pending() const { return pending_; }
    bool due() const { return due_; }

private:
    void scheduleDelivery();
    void deliver();

    SoundOutput& output_;
    std::atomic<bool>& checkFlag_;
    bool enabled_ = false;
    bool held_ = false;
    bool pending_ = false;
    bool due_ = false;
    std::function<void()> handler_;
};
