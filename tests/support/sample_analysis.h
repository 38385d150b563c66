#pragma once
// Measures rendered sound: where the notes are, how long they last and at what pitch.

#include <cstdint>
#include <span>
#include <vector>

// A stretch of sound between silences; a silence is two or more zero samples in a row, which a
// sounding square never produces (it crosses zero within one sample).
struct SoundSegment {
    std::size_t first = 0;  // first non-zero sample
    std::size_t last = 0;   // last non-zero sample
    std::size_t length() const { return last - first; }
};

std::vector<SoundSegment> findSegments(std::span<const std::int16_t> samples);

// The frequency from the rising zero crossings of the segment, each placed by linear
// interpolation between the samples around it; 0 with fewer than two crossings.
double measuredFrequency(std::span<const std::int16_t> samples, const SoundSegment& segment, int sampleRate);

// The exact number of samples that a number of ticks lasts at a sample rate.
double samplesOfTicks(double ticks, int sampleRate);
