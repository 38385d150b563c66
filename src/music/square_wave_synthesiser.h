#pragma once
// Renders the tone output as samples: the sample clock drives SoundOutput::tick() exactly
// (2048 timer periods of 1 193 182 Hz per tick, in integer arithmetic), and each tone is a
// band-limited square wave at the timer-divisor frequency 1193180 / (1193180 div f).

#include <cstdint>
#include <span>

#include "music/sound_output.h"

class SquareWaveSynthesiser {
public:
    explicit SquareWaveSynthesiser(int sampleRate);

    // Fills samples (16-bit mono), ticking the output whenever a tick boundary is crossed.
    void render(SoundOutput& output, std::span<std::int16_t> samples);
    // Restarts silent, as after the output was silenced.
    void reset();

    int sampleRate() const { return sampleRate_; }
    // The frequency actually sounded for a queued frequency f (0 stays 0).
    static double soundedFrequency(std::uint16_t frequency);

private:
    int sampleRate_;
    // Private state is the implementer's: tick accumulator, oscillator phase, current tone.
    std::uint64_t tickAccumulator_ = 0;
    double phase_ = 0.0;
    std::uint16_t frequency_ = 0;
    float lastSample_ = 0.0f;
};
