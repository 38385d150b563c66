#pragma once
// The intro in a web page: the canvas shows the surface, the page's frames are the retrace, its
// key presses the keyboard, Web Audio plays the synthesiser's samples (a silent clock ticks the
// tune without it). Compiled to WebAssembly with ASYNCIFY: a wait yields to the page until its
// next frame, so the sequence keeps its blocking shape.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/browser/browser_frame.h"
#include "platform/platform.h"

class SquareWaveSynthesiser;

class BrowserPlatform : public Platform {
public:
    BrowserPlatform();
    ~BrowserPlatform() override;

    // Shows the surface now, whatever the tick (the error report on the canvas).
    void showNow(DisplaySurface& surface);

    void connect(std::atomic<bool>& checkFlag) override { checkFlag_ = &checkFlag; }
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
    int signalledExitStatus() override { return 0; }  // a page gets no signals
    void restoreDisplay() override;

private:
    void present(DisplaySurface& surface);
    // Renders what the page wants played now; stops early when the tune's low-queue event came,
    // so that the poll queues the next phrase before more is rendered.
    void renderDueSound();
    bool eventPending() const;

    std::atomic<bool>* checkFlag_ = nullptr;
    BrowserFrame frame_;
    bool displayOpen_ = false;
    std::uint32_t seenTick_ = 0;
    std::uint32_t presentedTick_ = 0;
    SoundOutput* output_ = nullptr;
    std::unique_ptr<SquareWaveSynthesiser> synth_;
    std::vector<std::int16_t> block_;
};
