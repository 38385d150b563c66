/*
 * Splits samples into sounding stretches and measures their pitch, working in sample positions
 * throughout.
 */
#include "support/sample_analysis.h"

#include "music/sound_output.h"

std::vector<SoundSegment> findSegments(std::span<const std::int16_t> samples) {
    std::vector<SoundSegment> segments;
    bool inSound = false;
    std::size_t zeroRun = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) {
            // A single zero stays inside: 5, 0, -5, 0, 0, 7 gives the segments 0 to 2 and 5 to 5.
            if (++zeroRun >= 2) inSound = false;
            continue;
        }
        zeroRun = 0;
        if (!inSound) {
            segments.push_back({i, i});
            inSound = true;
        }
        segments.back().last = i;
    }
    return segments;
}

double measuredFrequency(std::span<const std::int16_t> samples, const SoundSegment& segment, int sampleRate) {
    double firstCrossing = 0.0;
    double lastCrossing = 0.0;
    int crossings = 0;
    for (std::size_t i = segment.first + 1; i <= segment.last; ++i) {
        const double before = samples[i - 1];
        const double after = samples[i];
        if (!(before < 0.0 && after >= 0.0)) continue;
        // From -300 at sample 10 to 100 at sample 11, the crossing lies at 10.75.
        const double at = static_cast<double>(i - 1) + (-before) / (after - before);
        if (crossings == 0) firstCrossing = at;
        lastCrossing = at;
        ++crossings;
    }
    if (crossings < 2) return 0.0;
    // Three crossings span two periods: 200 samples apart at 44100 Hz, they give 441 Hz.
    return (crossings - 1) * static_cast<double>(sampleRate) / (lastCrossing - firstCrossing);
}

double samplesOfTicks(double ticks, int sampleRate) {
    return ticks * SoundOutput::timerPeriodsPerTick * sampleRate / SoundOutput::timerHz;
}
