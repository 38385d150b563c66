#include "video_recorder.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "capture_error.h"
#include "wav_encoder.h"

namespace {

// Fixed encoder settings and thread count, and no metadata, so equal runs give equal files.
// Made when used, not before main, where a failed allocation could not be reported.
std::vector<std::string> quietOverwrite() { return {"-hide_banner", "-loglevel", "error", "-nostats", "-y"}; }
std::vector<std::string> exactOutput() {
    return {"-fflags", "+bitexact", "-flags", "+bitexact", "-map_metadata", "-1"};
}

std::filesystem::path requireFfmpeg() {
    const auto ffmpeg = findOnPath("ffmpeg");
    if (!ffmpeg)
        throw CaptureError(
            "--video needs ffmpeg, which is not installed (apt-get install ffmpeg); "
            "--frames and --audio work without it");
    return *ffmpeg;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// ffmpeg says little of why it failed; a file it was writing that reached the session's size limit
// is the likeliest cause, and the one a maker can change.
[[noreturn]] void failedEncoder(int status, const std::string& doing, const std::filesystem::path& target,
                                const std::filesystem::path& written) {
    struct rlimit limit {};
    struct stat info {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        ::stat(written.c_str(), &info) == 0 && static_cast<rlim_t>(info.st_size) >= limit.rlim_cur)
        failWithSystemError("write", target, EFBIG);
    throw CaptureError("ffmpeg failed (status " + std::to_string(status) + ") " + doing + " for " +
                       target.string());
}

void runToSuccess(const std::filesystem::path& ffmpeg, const std::vector<std::string>& arguments,
                  const std::filesystem::path& target, const std::filesystem::path& written) {
    ChildProgram muxer(ffmpeg, arguments);
    const int status = muxer.wait();
    if (status != 0) failedEncoder(status, "making the video", target, written);
}

// The surface as it is, or scaled by nearest neighbour and centred in a larger frame. A scaled
// picture, made for a store page to encode again, is kept at full colour resolution (4:4:4) and
// near-lossless quality: at 4:2:0 a one-pixel detail, such as the picture's red dither, shares
// its colour with its neighbours and washes out, and at the plain video's quality the marble's
// finest grain goes too.
std::vector<std::string> encoding(const VideoFrame& frame, int width, int height) {
    std::vector<std::string> settings{"-c:v", "libx264", "-preset", "fast", "-threads", "2"};
    if (frame.width == width && frame.height == height && frame.pictureWidth == width) {
        settings.insert(settings.end(), {"-crf", "18", "-pix_fmt", "yuv420p"});
        return settings;
    }
    const auto text = [](int value) { return std::to_string(value); };
    settings.insert(settings.end(),
                    {"-vf",
                     "scale=" + text(frame.pictureWidth) + ":" + text(frame.pictureHeight) +
                         ":flags=neighbor,pad=" + text(frame.width) + ":" + text(frame.height) + ":" +
                         text(frame.left) + ":" + text(frame.top) + ":black",
                     "-crf", "6", "-pix_fmt", "yuv444p"});
    return settings;
}

}  // namespace

VideoRecorder::VideoRecorder(const std::filesystem::path& target, int width, int height,
                             const VideoFrame& frame)
    : target_(target),
      ffmpeg_(requireFfmpeg()),
      rgb_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0),
      pictureOnly_(target, ".mp4") {
    // A dead encoder must show up as a failed write, not end this program.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) failWithSystemError("open a pipe to ffmpeg for", target, errno);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const auto arguments =
        joined({quietOverwrite(),
                {"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", "60", "-i", "pipe:0"},
                encoding(frame, width, height),
                exactOutput(),
                {"-f", "mp4", pictureOnly_.path().string()}});
    try {
        encoder_ = std::make_unique<ChildProgram>(ffmpeg_, arguments, fds[0]);
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    ::close(fds[0]);
    encoderInput_ = fds[1];
    writeToEncoder(rgb_);  // frame 0: the black screen before the first tick
}

VideoRecorder::~VideoRecorder() { closeEncoderInput(); }

// Called by finish and again by the destructor; the -1 makes the second call do nothing.
void VideoRecorder::closeEncoderInput() {
    if (encoderInput_ >= 0) ::close(encoderInput_);
    encoderInput_ = -1;
}

// write may take only part of the bytes, so the loop resumes where it stopped; a call interrupted
// by a signal is repeated.
void VideoRecorder::writeToEncoder(std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(encoderInput_, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw CaptureError("ffmpeg stopped taking frames for " + target_.string());
        written += static_cast<std::size_t>(count);
    }
}

void VideoRecorder::addFrame(std::span<const std::uint8_t> attributes, const FramePalette& palette) {
    std::uint8_t* out = rgb_.data();
    // The low four bits pick the colour: 0x2E gives entry 14. There must be no more attributes
    // than pixels in rgb_; with fewer, the rest keeps the previous frame's colours.
    for (const std::uint8_t attribute : attributes) {
        const Rgb8& colour = palette[attribute & 0x0Fu];
        *out++ = colour.red;
        *out++ = colour.green;
        *out++ = colour.blue;
    }
    writeToEncoder(rgb_);
}

void VideoRecorder::finish(std::span<const std::int16_t> samples, int sampleRate) {
    closeEncoderInput();
    const int status = encoder_->wait();
    if (status != 0) failedEncoder(status, "encoding the frames", target_, pictureOnly_.path());

    TemporaryOutput sound(target_, ".wav");
    sound.write(encodeWav(samples, sampleRate));
    sound.close();
    TemporaryOutput finished(target_, ".mp4");
    std::vector<std::string> inputs{"-i", pictureOnly_.path().string()};
    std::vector<std::string> streams{"-map", "0:v", "-c:v", "copy"};
    if (!samples.empty()) {
        inputs.insert(inputs.end(), {"-i", sound.path().string()});
        streams.insert(streams.end(), {"-map", "1:a", "-c:a", "aac", "-b:a", "160k"});
    }
    runToSuccess(ffmpeg_,
                 joined({quietOverwrite(),
                         inputs,
                         streams,
                         exactOutput(),
                         {"-movflags", "+faststart", "-f", "mp4", finished.path().string()}}),
                 target_, finished.path());
    finished.commit();
}
