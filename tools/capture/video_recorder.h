#pragma once
// The run as an H.264 video at 60 frames a second with its sound, made by ffmpeg in two passes:
// the frames are piped in as raw RGB while the intro runs (into a temporary video-only file),
// and once the sound is complete the two are put together into the target.
//
// Frame 0 is the black screen before the first retrace tick; frame k is the surface as shown
// from tick k on, so frame k starts at k/60 s, just as the sound of that moment does.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "capture_options.h"
#include "child_program.h"
#include "frame_palette.h"
#include "output_writer.h"

class VideoRecorder {
public:
    // Starts ffmpeg; throws CaptureError when ffmpeg is missing or cannot start.
    // width x height: the surface; frame: the video's frame and the picture's place in it.
    VideoRecorder(const std::filesystem::path& target, int width, int height, const VideoFrame& frame);
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    void addFrame(std::span<const std::uint8_t> attributes, const FramePalette& palette);
    // Ends the picture stream and writes the target with this sound (16-bit mono).
    void finish(std::span<const std::int16_t> samples, int sampleRate);

private:
    void writeToEncoder(std::span<const std::uint8_t> bytes);
    void closeEncoderInput();

    std::filesystem::path target_;
    std::filesystem::path ffmpeg_;
    std::vector<std::uint8_t> rgb_;
    TemporaryOutput pictureOnly_;
    std::unique_ptr<ChildProgram> encoder_;
    int encoderInput_ = -1;
};
