#pragma once
// The command line of zarizuda-capture: what to run and which files to write.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A video frame's size in pixels, and where in it the picture goes.
struct VideoFrame {
    int width = 0;
    int height = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int left = 0;  // the picture's place in the frame, centred
    int top = 0;

    bool operator==(const VideoFrame&) const = default;
};

struct CaptureOptions {
    std::filesystem::path directory = ".";                 // --dir: the run's current directory
    std::optional<std::int64_t> startHundredths;           // --clock; none: the real time of day
    std::vector<std::int64_t> keyTicks{600, 1200};         // --keys
    std::optional<std::filesystem::path> framesDirectory;  // --frames
    std::int64_t every = 1;                                // --every
    std::optional<std::filesystem::path> audioFile;        // --audio
    std::optional<std::int64_t> untilTick;                 // --until
    std::optional<std::filesystem::path> videoFile;        // --video
    std::optional<int> videoScale;                         // --scale
    std::optional<std::pair<int, int>> videoSize;          // --size WxH
    std::vector<std::string> gameArguments;                // after "--"
    bool helpRequested = false;                            // --help
    bool versionRequested = false;                         // --version
};

// A command line that cannot be run; what() says what is wrong, in a few words.
struct UsageError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// The one-line synopsis that goes with every usage error.
const char* captureUsage();
// The synopsis and every option a line, as the manual lists them.
std::string captureHelp();

// The video's frame for a picture of width x height: --scale times the picture (by nearest
// neighbour), in a frame of --size with the picture centred. --size alone scales the picture
// to the largest size that fits it, keeping the picture's shape.
VideoFrame videoFrame(const CaptureOptions& options, int width, int height);

// arguments: the command line without the program name.
CaptureOptions parseCaptureOptions(const std::vector<std::string>& arguments);

// "43200.25" (seconds since midnight, at most two decimals, below 86400) in hundredths.
std::int64_t parseClockHundredths(const std::string& text);
// "600,1200" as ticks from 1; "" is no key at all.
std::vector<std::int64_t> parseKeyTicks(const std::string& text);
