/*
 * Runs the platform on a counted clock instead of real time. Both waits end in advanceOneTick,
 * which moves the counter, checks the stop limit, renders that tick's sound, shows the surface to
 * the observer and then queues the keys due. The time of day and the steady seconds are worked out
 * from the same counter, so they stand still between waits. Keys reach the caller through a queue
 * that pollKey empties from the front.
 */
#include "platform/virtual/virtual_platform.h"

#include <algorithm>
#include <span>

#include "music/sound_output.h"
#include "music/square_wave_synthesiser.h"

namespace {

constexpr std::int64_t ticksPerSecond = 60;

}  // namespace

struct VirtualPlatform::SynthHolder {
    explicit SynthHolder(int sampleRate) : synth(sampleRate) {}
    SquareWaveSynthesiser synth;
};

VirtualPlatform::VirtualPlatform(VirtualPlatformOptions options) : options_(std::move(options)) {
    // pressScriptedKeys walks this list with one index that never goes back, so an unsorted list
    // would hold back an early key behind a later one.
    std::sort(options_.keyTicks.begin(), options_.keyTicks.end());
}

VirtualPlatform::~VirtualPlatform() = default;

void VirtualPlatform::connect(std::atomic<bool>& checkFlag) { checkFlag_ = &checkFlag; }

void VirtualPlatform::openDisplay(DisplaySurface& surface) {
    displayOpen_ = true;
    restored_ = false;
    lastSurface_ = &surface;
}

bool VirtualPlatform::waitForRetrace(DisplaySurface& surface) {
    lastSurface_ = &surface;
    advanceOneTick(&surface);
    return true;
}

void VirtualPlatform::service(DisplaySurface&) {
    // Nothing to refresh and no window events: virtual time only moves inside the waits.
}

std::string VirtualPlatform::pollKey() {
    if (keys_.empty()) return "";
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

TimeOfDay VirtualPlatform::timeOfDay() {
    // floor(tick * 100 / 60): tick is never negative, so integer division floors.
    return timeOfDayFromHundredths(options_.startHundredths + tick_ * 100 / ticksPerSecond);
}

double VirtualPlatform::steadySeconds() {
    return static_cast<double>(options_.startHundredths) / 100.0 +
           static_cast<double>(tick_) / static_cast<double>(ticksPerSecond);
}

void VirtualPlatform::startSound(SoundOutput& output) {
    output_ = &output;
    // A later start reuses the synthesiser, which stopSound resets but does not destroy.
    if (!synth_) synth_ = std::make_unique<SynthHolder>(options_.sampleRate);
}

void VirtualPlatform::waitForSoundProgress() { advanceOneTick(lastSurface_); }

void VirtualPlatform::stopSound() {
    output_ = nullptr;
    if (synth_) synth_->synth.reset();
}

void VirtualPlatform::restoreDisplay() {
    stopSound();
    displayOpen_ = false;
    restored_ = true;
}

void VirtualPlatform::advanceOneTick(const DisplaySurface* surface) {
    ++tick_;
    // The count has already moved, so with a limit of 5 the exception carries tick 6, and tick 6
    // gets no sound, observer call or keys.
    if (stopAfter_ >= 0 && tick_ > stopAfter_) throw VirtualRunStopped{tick_};
    renderSoundOfTick();
    if (observer_ && surface != nullptr) observer_(tick_, *surface);
    pressScriptedKeys();
}

std::int64_t VirtualPlatform::samplesUpToTick(std::int64_t k) const {
    // Rounding the running total, not each tick's share, keeps the sound from drifting: at 22050
    // Hz a tick is 367.5 samples, so ticks take 367 and 368 in turn and two of them make 735.
    return k * options_.sampleRate / ticksPerSecond;
}

void VirtualPlatform::renderSoundOfTick() {
    if (output_ == nullptr || !synth_) return;
    const auto count = static_cast<std::size_t>(samplesUpToTick(tick_) - samplesUpToTick(tick_ - 1));
    if (!options_.keepSamples) {
        // The same ticks, events and phrases, without making a sound nobody keeps.
        synth_->synth.advanceSilently(*output_, count);
        return;
    }
    const std::size_t begin = samples_.size();
    samples_.resize(begin + count);
    synth_->synth.render(*output_, std::span<std::int16_t>(samples_).subspan(begin, count));
}

void VirtualPlatform::pressScriptedKeys() {
    const std::vector<std::int64_t>& ticks = options_.keyTicks;
    while (nextKeyTick_ < ticks.size() && ticks[nextKeyTick_] <= tick_) {
        // A tick already passed (0 or negative in the script) presses at the first tick.
        keys_.push_back(" ");
        ++nextKeyTick_;
    }
}
