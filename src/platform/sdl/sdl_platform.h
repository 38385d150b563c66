#pragma once
// The platform for people: an SDL2 window of the surface at the largest integer scale that fits,
// a 60 Hz retrace clock, the keyboard, SDL audio, the console and the signals.

#include <memory>

#include "platform/platform.h"

class SdlPlatform : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;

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
    bool consoleIsInteractive() override;
    void waitForAnyKey() override;
    int signalledExitStatus() override;
    void restoreDisplay() override;

private:
    void openDisplayWindow(DisplaySurface& surface);

    struct State;
    std::unique_ptr<State> state_;
};
