/*
 * Runs the intro once on a VirtualPlatform and feeds its ticks and samples to the outputs asked
 * for. The outputs are made before the run, frames and video take each tick through the observer,
 * and the sound is written from the kept samples afterwards. Earlier frames are removed last, so a
 * failure before that leaves them in place.
 */
#include "capture_session.h"

#include <memory>

#include "frame_files.h"
#include "intro/intro_sequence.h"
#include "output_writer.h"
#include "platform/virtual/virtual_platform.h"
#include "video_recorder.h"
#include "wav_encoder.h"

namespace {

// The platform, the WAV and the video must all be given this one rate, or the sound would play at
// the wrong speed and pitch.
constexpr int sampleRate = 48000;

// A null pointer stands for an output that was not asked for.
struct Outputs {
    std::unique_ptr<FrameFiles> frames;
    std::unique_ptr<VideoRecorder> video;

    void onTick(std::int64_t tick, const DisplaySurface& surface) {
        if (frames) frames->onTick(tick, surface);
        if (video) video->addFrame(surface.attributes(), framePalette(surface.palette()));
    }
};

// A run cut short has no exit status of its own, so 0 stands for it. Other exceptions pass through
// to runCapture's caller.
int runIntroUntilItEnds(VirtualPlatform& platform, const std::vector<std::string>& gameArguments) {
    try {
        return runIntroProgram(platform, gameArguments, HandOffMode::Report);
    } catch (const VirtualRunStopped&) {
        return 0;  // --until: the last tick asked for has been seen
    }
}

}  // namespace

int runCapture(const CaptureOptions& options, std::int64_t startHundredths) {
    // Declared before the platform, and so destroyed after it: the tick observer holds a reference
    // to it.
    Outputs outputs;
    // The video first: without ffmpeg nothing else should be started.
    if (options.videoFile)
        outputs.video = std::make_unique<VideoRecorder>(
            *options.videoFile, DisplaySurface::width, DisplaySurface::height,
            videoFrame(options, DisplaySurface::width, DisplaySurface::height));
    if (options.framesDirectory)
        outputs.frames = std::make_unique<FrameFiles>(*options.framesDirectory, options.every);
    // Made now, so that an audio path that cannot be written fails before the run, not after it.
    std::unique_ptr<TemporaryOutput> audio;
    if (options.audioFile) audio = std::make_unique<TemporaryOutput>(*options.audioFile);

    VirtualPlatformOptions platformOptions;
    platformOptions.startHundredths = startHundredths;
    platformOptions.keyTicks = options.keyTicks;
    platformOptions.sampleRate = sampleRate;
    // Both the WAV and the video's sound are made from these samples after the run.
    platformOptions.keepSamples = options.audioFile.has_value() || options.videoFile.has_value();
    VirtualPlatform platform(platformOptions);
    if (options.untilTick) platform.stopAfterTick(*options.untilTick);
    if (outputs.frames || outputs.video)
        platform.setTickObserver(
            [&outputs](std::int64_t tick, const DisplaySurface& surface) { outputs.onTick(tick, surface); });

    const int status = runIntroUntilItEnds(platform, options.gameArguments);

    // Reached after the intro's error stop as well: a status of 255 still leaves finished outputs.
    if (audio) {
        audio->write(encodeWav(platform.samples(), sampleRate));
        audio->commit();
    }
    if (outputs.video) outputs.video->finish(platform.samples(), sampleRate);
    if (outputs.frames) outputs.frames->removeEarlierFrames();
    return status;
}
