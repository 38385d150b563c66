#pragma once
// A platform of virtual time for tests and the capture tool: one retrace tick (1/60 s) per
// waitForRetrace, key presses scripted by tick, the surface observable as each tick begins, and
// the sound output driven by the same synthesiser from virtual time.
//
// A wait for sound progress (the music player's wait on a full queue) counts as one retrace
// tick too: virtual time advances by 1/60 s, the sound renders for it, the observer sees the
// surface last shown (when one was opened or waited on) and that tick's keys arrive. So a run
// stays one clock, whichever of the two waits moves it.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

struct VirtualPlatformOptions {
    // The time of day at start, in hundredths of a second since midnight.
    std::int64_t startHundredths = 12 * 60 * 60 * 100;
    // A key press goes into the keyboard buffer at the start of each of these ticks (from 1).
    std::vector<std::int64_t> keyTicks{};
    int sampleRate = 48000;
    bool keepSamples = false;  // keep the rendered sound for samples()
};

// Thrown by the virtual platform once the tick limit set by stopAfterTick has passed.
struct VirtualRunStopped : ProgramStop {
    explicit VirtualRunStopped(std::int64_t stoppedAt)
        : ProgramStop("virtual run stopped"), tick(stoppedAt) {}
    std::int64_t tick;
};

class VirtualPlatform : public Platform {
public:
    explicit VirtualPlatform(VirtualPlatformOptions options = {});
    ~VirtualPlatform() override;

    // Retrace ticks begun so far; tick k begins inside the k-th waitForRetrace.
    std::int64_t tick() const { return tick_; }
    // Called as each tick begins, with the surface as it is then shown (before that tick's keys).
    void setTickObserver(std::function<void(std::int64_t, const DisplaySurface&)> observer) {
        observer_ = std::move(observer);
    }
    // After tick `last` has been observed, the next wait throws VirtualRunStopped.
    void stopAfterTick(std::int64_t last) { stopAfter_ = last; }
    // A key press into the keyboard buffer now.
    void pressKey(std::string key = " ") { keys_.push_back(std::move(key)); }
    // The sound rendered so far (16-bit mono at the sample rate), when keepSamples is set.
    const std::vector<std::int16_t>& samples() const { return samples_; }
    int sampleRate() const { return options_.sampleRate; }
    bool displayOpen() const { return displayOpen_; }
    bool displayRestored() const { return restored_; }

    void connect(std::atomic<bool>& checkFlag) override;
    void openDisplay(DisplaySurface& surface) override;
    bool waitForRetrace(DisplaySurface& surface) override;
    void service(DisplaySurface& surface) override;
    std::string pollKey() override;
    TimeOfDay timeOfDay() override;
    double steadySeconds() override;
    void startSound(SoundOutput& output) override;
    void waitForSoundProgress() override;
    void stopSound() override;
    bool consoleIsInteractive() override { return false; }
    void waitForAnyKey() override {}
    int signalledExitStatus() override { return 0; }
    void restoreDisplay() override;

private:
    void advanceOneTick(const DisplaySurface* surface);
    void renderSoundOfTick();
    void pressScriptedKeys();
    // Samples rendered from virtual time 0 to the end of tick k.
    std::int64_t samplesUpToTick(std::int64_t k) const;

    VirtualPlatformOptions options_;
    std::int64_t tick_ = 0;
    std::int64_t stopAfter_ = -1;
    std::size_t nextKeyTick_ = 0;  // index into the sorted options_.keyTicks
    std::deque<std::string> keys_;
    std::function<void(std::int64_t, const DisplaySurface&)> observer_;
    std::vector<std::int16_t> samples_;
    SoundOutput* output_ = nullptr;
    struct SynthHolder;
    std::unique_ptr<SynthHolder> synth_;
    const DisplaySurface* lastSurface_ = nullptr;
    bool displayOpen_ = false;
    bool restored_ = false;
    std::atomic<bool>* checkFlag_ = nullptr;
};
