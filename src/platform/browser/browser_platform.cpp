/*
 * Shows the surface at most about once a page tick and renders sound in the amounts the page asks
 * for. seenTick_ is the last tick waitForRetrace() reported, presentedTick_ the last one a picture
 * was sent at; keeping them apart lets service() draw without using up a retrace. Sound goes from
 * the SoundOutput through the synthesiser to the page, and only between startSound() and
 * stopSound().
 */
#include "platform/browser/browser_platform.h"

#include <algorithm>
#include <span>

#include "display/display_surface.h"
#include "music/square_wave_synthesiser.h"
#include "platform/browser/browser_page.h"

namespace {

// The most rendered at once: 21 ms at 48 kHz, far below the 0.22 s the tune leaves the poll to
// queue its next phrase after the low-queue event.
constexpr int blockSamples = 1024;

}  // namespace

BrowserPlatform::BrowserPlatform() : block_(blockSamples) {}

BrowserPlatform::~BrowserPlatform() = default;

void BrowserPlatform::openDisplay(DisplaySurface& surface) {
    // The page must know the buffer before present() asks it to copy rows.
    BrowserPage::showSurface(frame_.rgba());
    displayOpen_ = true;
    seenTick_ = BrowserPage::tickSerial();
    present(surface);
}

void BrowserPlatform::showNow(DisplaySurface& surface) {
    if (!displayOpen_) openDisplay(surface);
    present(surface);
}

bool BrowserPlatform::waitForRetrace(DisplaySurface& surface) {
    renderDueSound();
    // seenTick_ is left alone, so a tick that has already begun is still reported by a later call.
    if (eventPending()) return false;
    std::uint32_t tick = BrowserPage::tickSerial();
    // If a tick has begun since the last call there is no wait. Several missed ticks count as one:
    // from 10 to 13 returns true once.
    if (tick == seenTick_) {
        BrowserPage::waitForFrame();
        renderDueSound();
        tick = BrowserPage::tickSerial();
        // A frame can arrive without a new tick, as on a display faster than 60 Hz; the caller has
        // to call again.
        if (tick == seenTick_) return false;
    }
    seenTick_ = tick;
    if (displayOpen_ && presentedTick_ != tick) present(surface);
    return true;
}

void BrowserPlatform::service(DisplaySurface& surface) {
    // A scene that draws without waiting is still shown once a tick.
    if (!displayOpen_) return;
    const std::uint32_t tick = BrowserPage::tickSerial();
    if (tick != presentedTick_) present(surface);
}

void BrowserPlatform::present(DisplaySurface& surface) {
    for (const RowRun& run : frame_.update(surface)) BrowserPage::putRows(run.firstRow, run.lastRow);
    // Read after the copying, so a tick that begins meanwhile counts as shown.
    presentedTick_ = BrowserPage::tickSerial();
}

std::string BrowserPlatform::pollKey() { return BrowserPage::popKey(); }

TimeOfDay BrowserPlatform::timeOfDay() { return timeOfDayFromHundredths(BrowserPage::timeOfDayHundredths()); }

double BrowserPlatform::steadySeconds() { return BrowserPage::steadyMilliseconds() / 1000.0; }

void BrowserPlatform::startSound(SoundOutput& output) {
    const int rate = BrowserPage::startSound();
    // A synthesiser is fixed to its sample rate, so only a changed rate needs a new one.
    if (!synth_ || synth_->sampleRate() != rate) synth_ = std::make_unique<SquareWaveSynthesiser>(rate);
    output_ = &output;
}

void BrowserPlatform::waitForSoundProgress() {
    BrowserPage::waitForFrame();
    renderDueSound();
}

void BrowserPlatform::stopSound() {
    // Makes a second call harmless, as when restoreDisplay() follows an earlier stop.
    if (output_ == nullptr) return;
    output_ = nullptr;
    if (synth_) synth_->reset();
    BrowserPage::stopSound();
}

void BrowserPlatform::restoreDisplay() {
    // The canvas keeps its last picture: the page leaves it or shows the report on it.
    stopSound();
}

bool BrowserPlatform::eventPending() const {
    return checkFlag_ != nullptr && checkFlag_->load(std::memory_order_acquire);
}

void BrowserPlatform::renderDueSound() {
    if (output_ == nullptr) return;
    // The flag is tested before each block because rendering ticks the output; on an event the
    // rest is left for a later call. Without one, 2500 due samples go out as 1024, 1024 and 452.
    for (int due = BrowserPage::samplesDue(); due > 0 && !eventPending();) {
        const int count = std::min(due, blockSamples);
        const std::span<std::int16_t> samples(block_.data(), static_cast<std::size_t>(count));
        synth_->render(*output_, samples);
        BrowserPage::playSamples(samples.data(), count);
        due -= count;
    }
}
