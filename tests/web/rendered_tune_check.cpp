// Checks a rendering of the tune note by note against the tune as written: the pitch and length
// of every note of its first phrases and the silences between them. Given the web page's samples
// (16-bit little-endian mono) by the browser test; exits 1 on the first fault it reports.
//
//     rendered_tune_check SAMPLES.raw SAMPLE_RATE PHRASES

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "music/square_wave_synthesiser.h"
#include "support/sample_analysis.h"
#include "support/written_tune.h"

namespace {

std::vector<std::int16_t> readSamples(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto low = static_cast<std::uint8_t>(bytes[2 * i]);
        const auto high = static_cast<std::uint8_t>(bytes[2 * i + 1]);
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
    }
    return samples;
}

bool near(double value, double expected, double tolerance) {
    return std::fabs(value - expected) <= tolerance;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: rendered_tune_check SAMPLES.raw SAMPLE_RATE PHRASES\n");
        return 2;
    }
    const std::vector<std::int16_t> samples = readSamples(argv[1]);
    const int rate = std::atoi(argv[2]);
    const std::vector<ExpectedSound> expected = expectedSounds(std::atoi(argv[3]));
    const std::vector<SoundSegment> segments = findSegments(samples);
    // The last segment may be a note cut off where the rendering stopped.
    if (segments.size() < expected.size() + 1) {
        std::printf("%zu notes rendered, %zu expected and one after them\n", segments.size(),
                    expected.size());
        return 1;
    }
    int faults = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const double frequency = measuredFrequency(samples, segments[i], rate);
        const double length = static_cast<double>(segments[i].length());
        const double silence = static_cast<double>(segments[i + 1].first - segments[i].last);
        const double wantedLength = samplesOfTicks(expected[i].ticks, rate);
        const double wantedSilence = samplesOfTicks(expected[i].silenceAfterTicks, rate);
        const bool good =
            near(frequency, SquareWaveSynthesiser::soundedFrequency(expected[i].frequency), 0.05) &&
            near(frequency, expected[i].frequency, 0.5) && near(length, wantedLength, 1.0) &&
            near(silence, wantedSilence, 1.0);
        std::printf(
            "note %2zu: %8.3f Hz for %7.0f samples, then %6.0f silent; written %3u Hz, %7.1f, %6.1f%s\n", i,
            frequency, length, silence, unsigned{expected[i].frequency}, wantedLength, wantedSilence,
            good ? "" : "  <- wrong");
        if (!good) ++faults;
    }
    return faults == 0 ? 0 : 1;
}
