/*
 * Builds a whole WAV file in memory: the limits are checked first, then the header fields and
 * samples are appended in file order. No samples give a bare header.
 */
#include "wav_encoder.h"

#include <limits>
#include <string>

#include "capture_error.h"

namespace {

// The array type admits only four-letter tags at compile time; the closing null is not copied.
void appendText(std::vector<std::uint8_t>& bytes, const char (&text)[5]) {
    bytes.insert(bytes.end(), text, text + 4);
}

// Lowest byte first: 44100 (0xAC44) in four bytes becomes 44 AC 00 00.
void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> encodeWav(std::span<const std::int16_t> samples, int sampleRate) {
    constexpr std::uint32_t bytesPerSample = 2;
    // Leaving room for the header keeps every 32-bit size below from wrapping; the limit is
    // 2147483625 samples.
    constexpr std::uint32_t largestData = std::numeric_limits<std::uint32_t>::max() - wavHeaderBytes;
    if (samples.size() > largestData / bytesPerSample)
        throw CaptureError("the sound of " + std::to_string(samples.size()) +
                           " samples is too long for a WAV file");
    if (sampleRate <= 0) throw CaptureError("a WAV file needs a positive sample rate");
    const auto dataBytes = static_cast<std::uint32_t>(samples.size()) * bytesPerSample;
    const auto rate = static_cast<std::uint32_t>(sampleRate);

    std::vector<std::uint8_t> bytes;
    bytes.reserve(wavHeaderBytes + dataBytes);
    appendText(bytes, "RIFF");
    // The RIFF size leaves out its own tag and size field, 44 - 8 = 36: 100 samples give 236.
    appendLittleEndian(bytes, 36 + dataBytes, 4);
    appendText(bytes, "WAVE");
    appendText(bytes, "fmt ");
    appendLittleEndian(bytes, 16, 4);                     // size of the format chunk
    appendLittleEndian(bytes, 1, 2);                      // PCM
    appendLittleEndian(bytes, 1, 2);                      // mono
    appendLittleEndian(bytes, rate, 4);                   // samples per second
    appendLittleEndian(bytes, rate * bytesPerSample, 4);  // bytes per second
    appendLittleEndian(bytes, bytesPerSample, 2);         // bytes per frame
    appendLittleEndian(bytes, 16, 2);                     // bits per sample
    appendText(bytes, "data");
    appendLittleEndian(bytes, dataBytes, 4);
    // Negative samples keep their two's complement bits: -2 is stored as FE FF.
    for (const std::int16_t sample : samples)
        appendLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    return bytes;
}
