#pragma once
// Runs the tone output on the desktop: SDL's audio callback renders it with the square-wave
// synthesiser at the device's rate, so the device's sample clock drives the ticks. Without an
// audio device a silent clock thread renders into a scratch buffer in real time instead, so that
// the tune's logic (its ticks, the low-queue event, the refills) runs the same.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class SoundOutput;
class SquareWaveSynthesiser;
struct SDL_AudioSpec;

class SdlAudioDevice {
public:
    static constexpr int requestedRate = 48000;
    // Samples per callback: about 85 ms at 48 kHz, so the audio thread wakes 12 times a second
    // (bench/notes.md has what a wake-up costs). A tune needs no lower latency: its shortest
    // refill window (the last note of a phrase, 0.22 s) always spans the next two blocks, and the
    // program thread queues the next phrase within a frame of the low-queue event.
    static constexpr int bufferSamples = 4096;
    // The silent clock renders in blocks of at most this many samples.
    static constexpr std::size_t scratchSamples = 4096;

    // Opens the device as SDL_OpenAudioDevice does: 0 when there is none, and the format obtained.
    using DeviceOpener = std::uint32_t (*)(const SDL_AudioSpec& wanted, SDL_AudioSpec& obtained);
    // By default the system's device at any rate it offers; a test gives a device of its own.
    explicit SdlAudioDevice(DeviceOpener opener = nullptr);
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void start(SoundOutput& output);
    // Afterwards the output no longer ticks.
    void stop();
    bool running() const { return output_ != nullptr; }
    bool onDevice() const { return device_ != 0; }
    int sampleRate() const { return sampleRate_; }

    // Sleeps until the next block has been rendered (or a short guard time has passed).
    void waitForProgress();

private:
    static void fillDeviceBuffer(void* self, std::uint8_t* stream, int length);
    bool openDevice();
    void runSilentClock();
    void render(std::span<std::int16_t> samples);

    DeviceOpener opener_;
    SoundOutput* output_ = nullptr;
    std::unique_ptr<SquareWaveSynthesiser> synth_;
    std::uint32_t device_ = 0;
    bool audioInitialised_ = false;
    int sampleRate_ = requestedRate;

    std::mutex mutex_;
    std::condition_variable progressed_;
    std::uint64_t blocksRendered_ = 0;
    bool stopping_ = false;
    std::thread silentClock_;
    std::vector<std::int16_t> scratch_;  // the silent clock's samples, rendered and thrown away
};
