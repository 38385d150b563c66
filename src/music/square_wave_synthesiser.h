#pragma once
// Renders the tone output as samples: the sample clock drives SoundOutput::tick() exactly
// (2048 timer periods of 1 193 182 Hz per tick, in integer arithmetic), and each tone is a
// band-limited square wave at the timer-divisor frequency 1193180 / (1193180 div f).

#include <cstddef>
#include <cstdint>
#include <span>

#include "music/sound_output.h"

class SquareWaveSynthesiser {
public:
    explicit SquareWaveSynthesiser(int sampleRate);

    // Fills samples (16-bit mono), ticking the output whenever a tick boundary is crossed.
    void render(SoundOutput& output, std::span<std::int16_t> samples);
    // Ticks the output as rendering sampleCount samples would, without making the sound: for a
    // run that keeps none. What is rendered afterwards starts from silence.
    void advanceSilently(SoundOutput& output, std::size_t sampleCount);
    // Restarts silent, as after the output was silenced.
    void reset();

    int sampleRate() const { return sampleRate_; }
    // The frequency actually sounded for a queued frequency f (0 stays 0).
    static double soundedFrequency(std::uint16_t frequency);

    // The peak level of a tone, about 0.21 of full scale: the tune then measures -16 LUFS
    // integrated (EBU R 128), the level games and desktops mix at. Even, as a soft edge is half.
    static constexpr std::int32_t amplitude = 6830;

private:
    // The frequency sounding from this sample on, after the ticks that fall due at it.
    std::uint16_t advanceClock(SoundOutput& output);
    // The square at the next sample of the running tone, with the corrections of its edges.
    std::int32_t advanceOscillator();
    // Starts, stops or retunes the tone at the current sample; the change of this sample.
    std::int32_t switchTone(std::uint16_t frequency);
    // A band-limited step of height (in units of amplitude) that lies tau samples before the
    // current sample: part of it goes to the held previous sample, part to the current one.
    void addStep(int height, double tau, std::int32_t& current);

    int sampleRate_;
    std::uint64_t timerPeriodsPerTickAtRate_;  // 2048 x sample rate
    // Timer periods x sample rate since the last tick: one sample adds 1193182.
    std::uint64_t tickAccumulator_ = 0;
    std::uint16_t frequency_ = 0;  // 0: silent
    double phase_ = 0.0;           // of the square at the current sample, in cycles
    double phaseStep_ = 0.0;       // cycles per sample
    // The previous sample, still open to the early half of a step found at the next one; it is
    // written out one sample late.
    std::int32_t heldSample_ = 0;
};
