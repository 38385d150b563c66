#include "platform/sdl/sdl_audio_device.h"

#include <SDL.h>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "music/sound_output.h"
#include "music/square_wave_synthesiser.h"
#include "numeric/error_stop.h"
#include "platform/posix/resource_shortage.h"

namespace {

using std::chrono::steady_clock;
constexpr auto silentClockPeriod = std::chrono::milliseconds(40);  // about a device's block
constexpr auto progressGuard = std::chrono::milliseconds(50);
// How long the intro waits for the sound device to open. A sound server that takes the connection
// and never answers holds SDL's open for half a minute; past this, the silent clock serves.
constexpr auto openingPatience = std::chrono::milliseconds(1000);

// floor(elapsed * rate), in whole seconds and the rest so that long runs cannot overflow.
std::int64_t samplesIn(steady_clock::duration elapsed, int rate) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - seconds);
    return seconds.count() * rate + rest.count() * rate / 1'000'000'000;
}

// Any rate will do, the synthesiser follows it; format and channels SDL converts for us.
std::uint32_t openSystemDevice(const SDL_AudioSpec& wanted, SDL_AudioSpec& obtained) {
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
}

}  // namespace

SdlAudioDevice::SdlAudioDevice(DeviceOpener opener)
    : opener_(opener != nullptr ? opener : &openSystemDevice) {}

SdlAudioDevice::~SdlAudioDevice() { stop(); }

void SdlAudioDevice::start(SoundOutput& output) {
    if (running()) return;
    output_ = &output;
    stopping_ = false;
    if (openDevice()) {
        SDL_PauseAudioDevice(device_, 0);
        return;
    }
    sampleRate_ = requestedRate;
    synth_ = std::make_unique<SquareWaveSynthesiser>(sampleRate_);
    try {
        silentClock_ = std::thread([this] { runSilentClock(); });
    } catch (const std::system_error&) {
        // No thread could be started (no memory for its stack): without one the tune cannot run.
        synth_.reset();
        output_ = nullptr;
        stopWithError(errors::outOfMemory);
    }
}

namespace {

// ALSA reaches a sound card through its control node; without one the ALSA library can only fail,
// and it says so on standard error line by line (sndio, without a server, goes to ALSA as well).
bool machineHasSoundCard() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error))
        if (entry.path().filename().string().starts_with("controlC")) return true;
    return false;
}

// Where the player named no audio driver and the machine has no sound card, SDL tries its drivers
// in its own order, all but those that go to ALSA: a sound server may still be there (sndio's
// when AUDIODEVICE names one), and otherwise the silent clock takes over without a word. The
// drivers that serve only on demand (into a file, or nowhere) stay out, as SDL leaves them out.
// The player's SDL_AUDIODRIVER still wins over this default.
void leaveAlsaOutWithoutASoundCard() {
    if (SDL_GetHint(SDL_HINT_AUDIODRIVER) != nullptr || machineHasSoundCard()) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string_view name = SDL_GetAudioDriver(i);
        const bool sndioServerNamed = name == "sndio" && SDL_getenv("AUDIODEVICE") != nullptr;
        if (name == "alsa" || (name == "sndio" && !sndioServerNamed) || name == "disk" || name == "dummy")
            continue;
        drivers += (drivers.empty() ? "" : ",") + std::string(name);
    }
    // With no driver left, one that cannot open ends the list: SDL then has none to start.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, drivers.empty() ? "none" : drivers.c_str(),
                            SDL_HINT_DEFAULT);
}

}  // namespace

// What the thread that opens the device hands back. It outlives an SdlAudioDevice that stopped
// waiting for it.
struct SdlAudioDevice::Opening {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool initialised = false;
    std::uint32_t device = 0;
    SDL_AudioSpec obtained{};
};

bool SdlAudioDevice::openDevice() {
    // An opening that never came back is SDL's audio still at work: it is not touched again.
    if (opening_) return false;
    // The sound servers' client libraries end the program when an allocation fails; with too
    // little room for the device and its threads the silent clock serves instead.
    if (!addressSpaceHasRoomFor(StepNeedingRoom::TheSoundDevice)) return false;
    leaveAlsaOutWithoutASoundCard();
    SDL_AudioSpec wanted{};
    wanted.freq = requestedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = bufferSamples;
    wanted.callback = &SdlAudioDevice::fillDeviceBuffer;
    wanted.userdata = this;  // a device that opens too late stays paused: its callback never runs
    auto opening = std::make_shared<Opening>();
    std::thread opener;
    try {
        opener = std::thread([opening, wanted, open = opener_] {
            const bool initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            SDL_AudioSpec obtained{};
            const std::uint32_t device = initialised ? open(wanted, obtained) : 0;
            // SDL keeps per-thread state (its error text) for every thread that calls it, and frees
            // it by itself only for the threads it made.
            SDL_TLSCleanup();
            const std::lock_guard lock(opening->mutex);
            opening->initialised = initialised;
            opening->device = device;
            opening->obtained = obtained;
            opening->done = true;
            opening->finished.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    std::unique_lock lock(opening->mutex);
    if (!opening->finished.wait_for(lock, openingPatience, [&] { return opening->done; })) {
        lock.unlock();
        opener.detach();
        opening_ = std::move(opening);
        return false;
    }
    lock.unlock();
    opener.join();
    audioInitialised_ = opening->initialised;
    device_ = opening->device;
    if (device_ == 0) {
        if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInitialised_ = false;
        return false;
    }
    sampleRate_ = opening->obtained.freq;
    synth_ = std::make_unique<SquareWaveSynthesiser>(sampleRate_);
    return true;
}

bool SdlAudioDevice::stillOpening() const {
    if (!opening_) return false;
    const std::lock_guard lock(opening_->mutex);
    return !opening_->done;
}

void SdlAudioDevice::stop() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // returns once no callback runs any more
        device_ = 0;
    }
    if (audioInitialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInitialised_ = false;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    progressed_.notify_all();
    if (silentClock_.joinable()) silentClock_.join();
    synth_.reset();
    output_ = nullptr;
}

void SdlAudioDevice::waitForProgress() {
    std::unique_lock lock(mutex_);
    const std::uint64_t seen = blocksRendered_;
    progressed_.wait_for(lock, progressGuard, [&] { return blocksRendered_ != seen || stopping_; });
}

void SdlAudioDevice::fillDeviceBuffer(void* self, std::uint8_t* stream, int length) {
    auto* sound = static_cast<SdlAudioDevice*>(self);
    // The device was opened as 16-bit mono, so the buffer holds whole int16 samples, aligned.
    std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                    static_cast<std::size_t>(length) / sizeof(std::int16_t));
    sound->render(samples);
}

void SdlAudioDevice::render(std::span<std::int16_t> samples) {
    synth_->render(*output_, samples);
    noteProgress();
}

void SdlAudioDevice::noteProgress() {
    {
        std::lock_guard lock(mutex_);
        ++blocksRendered_;
    }
    progressed_.notify_all();
}

void SdlAudioDevice::runSilentClock() {
    // Ticks the output as rendering the samples real time has made due would, so the ticks keep
    // their rate however late the thread wakes; no sample is made, as none would be heard.
    const auto origin = steady_clock::now();
    std::int64_t rendered = 0;
    std::int64_t period = 1;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (progressed_.wait_until(lock, origin + period * silentClockPeriod, [this] { return stopping_; })) {
            break;
        }
        ++period;
        lock.unlock();
        const std::int64_t due = samplesIn(steady_clock::now() - origin, sampleRate_);
        if (due > rendered) {
            synth_->advanceSilently(*output_, static_cast<std::size_t>(due - rendered));
            rendered = due;
            noteProgress();
        }
        lock.lock();
    }
}
