#pragma once
// Runs the tone output on the desktop: SDL's audio callback renders it with the square-wave
// synthesiser at the device's rate, so the device's sample clock drives the ticks. Without an
// audio device a silent clock thread ticks the output in real time instead, as the samples it
// would have rendered would tick it, so that the tune's logic (its ticks, the low-queue event,
// the refills) runs the same. The device is opened on a thread of its own and waited for a moment
// only, so a sound server that never answers holds nothing up.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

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
    // Whether an opening of the device that was given up on is still inside SDL's audio: until it
    // returns, nothing may shut SDL's audio down (SDL_Quit included).
    bool stillOpening() const;
    int sampleRate() const { return sampleRate_; }

    // Sleeps until the next block has been rendered (or a short guard time has passed).
    void waitForProgress();

private:
    static void fillDeviceBuffer(void* self, std::uint8_t* stream, int length);
    bool openDevice();
    void runSilentClock();
    void render(std::span<std::int16_t> samples);
    // Wakes the waits for progress: a block was rendered, or the silent clock ticked on.
    void noteProgress();

    struct Opening;
    DeviceOpener opener_;
    std::shared_ptr<Opening> opening_;  // an opening given up on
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
};
