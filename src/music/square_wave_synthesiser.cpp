#include "music/square_wave_synthesiser.h"

#include <algorithm>

#include "numeric/numeric_conventions.h"

// Timing. Sample n adds 1193182 timer periods (in units of 1/rate) to the accumulator, and
// every tick that falls due by then is run before sample n is formed: a tick therefore takes
// effect at the first sample at or after its instant, so after N samples exactly
// floor(N x 1193182 / (2048 x rate)) ticks have run, whatever the block sizes. The samples
// leave one sample late (see heldSample_), which shifts everything alike and no duration.
//
// Shape. A tone starts at phase 0 with a rise from silence to +amplitude; a stop falls from the
// current level to silence. Both happen at a sample instant and, like the square's own edges,
// are band-limited with the two-sample polynomial step (polyBLEP), so no edge is sharper than
// the wave's own. A retune keeps the phase, and entries of the same frequency that follow each
// other are not seen at all: the wave simply runs on.

namespace {

constexpr std::uint32_t divisorClockHz = 1193180;
constexpr double risingEdge = 1.0;
constexpr double fallingEdge = 0.5;

std::int16_t clampToSample(std::int32_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, -32768, 32767));
}

}  // namespace

SquareWaveSynthesiser::SquareWaveSynthesiser(int sampleRate)
    : sampleRate_(sampleRate),
      timerPeriodsPerTickAtRate_(std::uint64_t{SoundOutput::timerPeriodsPerTick} *
                                 static_cast<std::uint64_t>(sampleRate)) {}

double SquareWaveSynthesiser::soundedFrequency(std::uint16_t frequency) {
    if (frequency == 0) return 0.0;
    const std::uint32_t divisor = divisorClockHz / frequency;
    return static_cast<double>(divisorClockHz) / static_cast<double>(divisor);
}

void SquareWaveSynthesiser::reset() {
    tickAccumulator_ = 0;
    frequency_ = 0;
    phase_ = 0.0;
    phaseStep_ = 0.0;
    heldSample_ = 0;
}

void SquareWaveSynthesiser::render(SoundOutput& output, std::span<std::int16_t> samples) {
    for (std::int16_t& sample : samples) {
        const std::uint16_t frequency = advanceClock(output);
        std::int32_t current = frequency_ != 0 ? advanceOscillator() : 0;
        if (frequency != frequency_) current += switchTone(frequency);
        sample = clampToSample(heldSample_);
        heldSample_ = current;
    }
}

void SquareWaveSynthesiser::advanceSilently(SoundOutput& output, std::size_t sampleCount) {
    tickAccumulator_ += std::uint64_t{SoundOutput::timerHz} * sampleCount;
    while (tickAccumulator_ >= timerPeriodsPerTickAtRate_) {
        tickAccumulator_ -= timerPeriodsPerTickAtRate_;
        output.tick();
    }
    frequency_ = 0;
    phase_ = 0.0;
    heldSample_ = 0;
}

std::uint16_t SquareWaveSynthesiser::advanceClock(SoundOutput& output) {
    std::uint16_t frequency = frequency_;
    tickAccumulator_ += SoundOutput::timerHz;
    while (tickAccumulator_ >= timerPeriodsPerTickAtRate_) {
        tickAccumulator_ -= timerPeriodsPerTickAtRate_;
        frequency = output.tick();
    }
    return frequency;
}

std::int32_t SquareWaveSynthesiser::advanceOscillator() {
    std::int32_t current = 0;
    double phase = phase_ + phaseStep_;
    // The square is high on [0, 0.5) and low on [0.5, 1); an edge exactly at the sample
    // belongs to it. The loop serves tones above a quarter of the sample rate too.
    for (;;) {
        const double edge = phase_ < fallingEdge ? fallingEdge : risingEdge;
        if (phase < edge) break;
        addStep(edge == risingEdge ? 2 : -2, (phase - edge) / phaseStep_, current);
        if (edge == risingEdge) {
            phase -= 1.0;
            phase_ = 0.0;
        } else {
            phase_ = fallingEdge;
        }
    }
    phase_ = phase;
    return current + (phase_ < fallingEdge ? amplitude : -amplitude);
}

std::int32_t SquareWaveSynthesiser::switchTone(std::uint16_t frequency) {
    const std::int32_t level = phase_ < fallingEdge ? amplitude : -amplitude;
    const bool starting = frequency_ == 0;
    frequency_ = frequency;
    if (frequency == 0) {
        // From the level to silence at this sample: half of the fall shows here.
        return -level + level / 2;
    }
    phaseStep_ = soundedFrequency(frequency) / static_cast<double>(sampleRate_);
    if (!starting) return 0;
    phase_ = 0.0;
    return amplitude - amplitude / 2;
}

void SquareWaveSynthesiser::addStep(int height, double tau, std::int32_t& current) {
    const double t = std::clamp(tau, 0.0, 1.0);
    const double scaled = static_cast<double>(height) * static_cast<double>(amplitude) / 2.0;
    // On the audio thread: a step is at most the amplitude, and nothing here may stop the program.
    heldSample_ += roundToIntSaturated(scaled * t * t);
    current -= roundToIntSaturated(scaled * (1.0 - t) * (1.0 - t));
}
