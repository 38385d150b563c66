/*
 * Turns the command line into a CaptureOptions, or refuses it with a UsageError that says why.
 * parseCaptureOptions walks the arguments once and hands each value to a setter found by the
 * option's name; a setter stores the text or first has a parse function check that one value.
 * Rules between options wait for checkCombination after the walk, so --every may stand before
 * --frames. videoFrame places the picture in the video's frame; it runs here for its refusal
 * alone.
 */
#include "capture_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

#include "display/display_surface.h"

namespace {

// 8640000; parseClockHundredths accepts values below it, so 86399.99 is the last time of day that
// passes.
constexpr std::int64_t hundredthsPerDay = 24LL * 60 * 60 * 100;
// Beyond this a run would take days of real time; it also keeps tick arithmetic far from overflow.
constexpr std::int64_t largestTick = std::numeric_limits<std::int32_t>::max();

// from_chars skips no spaces and takes no plus sign, so " 5" and "+5" are refused. A number too
// large for 64 bits comes back as an error, not as a wrapped value.
std::int64_t parseCount(const std::string& text, const std::string& what) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // stop != end refuses trailing text: "12x" parses as 12 but stops at the x.
    if (text.empty() || error != std::errc() || stop != end || value < 1 || value > largestTick)
        throw UsageError(what + " must be a whole number from 1 to " + std::to_string(largestTick) +
                         ", not \"" + text + "\"");
    return value;
}

// True for an empty text as well, so callers that need a digit test for emptiness themselves.
bool allDigits(const std::string& text) { return text.find_first_not_of("0123456789") == std::string::npos; }

// Beyond 8K a frame is no store page's, and the sizes stay far from int overflow.
constexpr int largestVideoSide = 7680;
constexpr int largestVideoScale = 16;

// parseCount refuses 0 and non-numbers first, with its own wider range in the message; 17 gets
// past it and is refused here. The cast to int cannot lose anything after that.
int parseScale(const std::string& text) {
    const std::int64_t value = parseCount(text, "--scale");
    if (value > largestVideoScale)
        throw UsageError("--scale must be a whole number from 1 to " + std::to_string(largestVideoScale) +
                         ", not \"" + text + "\"");
    return static_cast<int>(value);
}

// Without an x the whole text becomes the width and the height stays empty, which is refused. A
// second x ends up in the height and fails there, by length or by allDigits.
std::pair<int, int> parseSize(const std::string& text) {
    const auto x = text.find('x');
    const std::string width = text.substr(0, x);
    const std::string height = x == std::string::npos ? "" : text.substr(x + 1);
    // At most four digits a side keeps stoi at 9999 or below, so it cannot throw out_of_range in
    // place of the UsageError.
    if (!width.empty() && !height.empty() && width.size() <= 4 && height.size() <= 4 && allDigits(width) &&
        allDigits(height)) {
        const int w = std::stoi(width);
        const int h = std::stoi(height);
        // Even sides: the encoder's chroma planes and most players need them.
        if (w >= 2 && h >= 2 && w <= largestVideoSide && h <= largestVideoSide && w % 2 == 0 && h % 2 == 0)
            return {w, h};
    }
    throw UsageError("--size takes WIDTHxHEIGHT in even pixels up to " + std::to_string(largestVideoSide) +
                     ", such as 1920x1080, not \"" + text + "\"");
}

using Setter = std::function<void(CaptureOptions&, const std::string&)>;

// Each option that takes a value has its entry here; a name not found is an unknown argument to
// parseCaptureOptions. A setter overwrites its field, so the last of a repeated option wins, and
// --keys replaces the default ticks instead of adding to them.
const std::map<std::string, Setter>& optionsWithValue() {
    static const std::map<std::string, Setter> setters{
        {"--dir", [](CaptureOptions& o, const std::string& v) { o.directory = v; }},
        {"--clock",
         [](CaptureOptions& o, const std::string& v) { o.startHundredths = parseClockHundredths(v); }},
        {"--keys", [](CaptureOptions& o, const std::string& v) { o.keyTicks = parseKeyTicks(v); }},
        {"--frames", [](CaptureOptions& o, const std::string& v) { o.framesDirectory = v; }},
        {"--every", [](CaptureOptions& o, const std::string& v) { o.every = parseCount(v, "--every"); }},
        {"--audio", [](CaptureOptions& o, const std::string& v) { o.audioFile = v; }},
        {"--until", [](CaptureOptions& o, const std::string& v) { o.untilTick = parseCount(v, "--until"); }},
        {"--video", [](CaptureOptions& o, const std::string& v) { o.videoFile = v; }},
        {"--scale", [](CaptureOptions& o, const std::string& v) { o.videoScale = parseScale(v); }},
        {"--size", [](CaptureOptions& o, const std::string& v) { o.videoSize = parseSize(v); }},
    };
    return setters;
}

// The name ends in the extension of the one format written to it, in any case.
bool namedFor(const std::string& path, std::string_view extension) {
    // Without this the subtraction below would wrap for a short name, and substr would throw
    // out_of_range.
    if (path.size() < extension.size()) return false;
    const std::string end = path.substr(path.size() - extension.size());
    // Only the path's letters are lowered, so the extension must be passed in lower case:
    // "take.WAV" matches ".wav", but nothing would match ".WAV".
    return std::equal(end.begin(), end.end(), extension.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// An empty path passes here, so that checkCombination can refuse it with the message about empty
// paths.
void checkOutputName(const std::optional<std::filesystem::path>& path, const char* option,
                     std::string_view extension, const char* format) {
    if (path && !path->empty() && !namedFor(path->string(), extension))
        throw UsageError(std::string(option) + " writes " + format + ": name the file *" +
                         std::string(extension) + ", not \"" + path->string() + "\"");
}

// The star scene and the orbit scene each end at a key press and at nothing else.
constexpr std::size_t keysTheScenesNeed = 2;

// Runs after all arguments are read. everyGiven is passed separately because options.every is 1
// both by default and after "--every 1".
void checkCombination(const CaptureOptions& options, bool everyGiven) {
    if (everyGiven && !options.framesDirectory) throw UsageError("--every goes with --frames");
    if (options.keyTicks.empty() && !options.untilTick)
        throw UsageError("without keys the intro never ends: give --until");
    // Two or more keys, or --until, pass. No keys at all were refused just above, so the message
    // can speak of one key.
    if (options.keyTicks.size() < keysTheScenesNeed && !options.untilTick)
        throw UsageError(
            "with one key the intro never ends: the star scene and the orbit scene each end at a "
            "key, so give --keys two ticks, or give --until");
    checkOutputName(options.audioFile, "--audio", ".wav", "WAV");
    checkOutputName(options.videoFile, "--video", ".mp4", "MP4");
    // Catches "--audio=" and the like: the option was given, so the optional holds a path, but an
    // empty one.
    for (const auto* path : {&options.framesDirectory, &options.audioFile, &options.videoFile})
        if (*path && (*path)->empty()) throw UsageError("an output path must not be empty");
    if (options.directory.empty()) throw UsageError("--dir must not be empty");
    if ((options.videoScale || options.videoSize) && !options.videoFile)
        throw UsageError("--scale and --size go with --video");
    // The result is dropped; the call is for the throw when --scale makes the picture larger than
    // --size. It uses the same surface size as runCapture, so what passes here passes there too.
    videoFrame(options, DisplaySurface::width, DisplaySurface::height);
}

}  // namespace

// captureHelp opens with this text, so a new option belongs both here and in the list below.
const char* captureUsage() {
    return "usage: zarizuda-capture [--dir DIR] [--clock SECONDS] [--keys T1,T2,...] "
           "[--frames DIR [--every N]] [--audio FILE.wav] [--until T] "
           "[--video FILE.mp4 [--scale N] [--size WxH]] [-- game arguments...]";
}

// The defaults named here repeat the initial values in CaptureOptions, and 48000 Hz repeats
// sampleRate in capture_session.cpp; they must be changed together.
std::string captureHelp() {
    return std::string(captureUsage()) +
           "\n\n"
           "  --dir DIR           the folder of the run (its obli.fnt, mermer.bsv, ruk.set); . by default\n"
           "  --clock SECONDS     the time of day at the start, to hundredths; the real time by default\n"
           "  --keys T1,T2,...    a key press at the start of each of these ticks; 600,1200 by default\n"
           "  --frames DIR        the surface at tick k as DIR/frame-000k.png, 16-colour indexed\n"
           "  --every N           with --frames, every Nth tick only\n"
           "  --audio FILE.wav    the tone output, 16-bit mono at 48000 Hz\n"
           "  --until T           stop after tick T\n"
           "  --video FILE.mp4    frames and sound as H.264 and AAC, when ffmpeg is installed\n"
           "  --scale N           with --video, the picture N times as large, by nearest neighbour\n"
           "  --size WxH          with --video, frames of W x H, the picture centred and scaled to fit\n"
           "  --help, -h          print this help\n"
           "  --version           print the version\n"
           "Arguments after -- go to the game at the hand-off. See zarizuda-capture(1).\n";
}

// With both options, --scale sets the picture and --size the frame around it. With neither,
// picture and frame are both width x height.
VideoFrame videoFrame(const CaptureOptions& options, int width, int height) {
    VideoFrame frame;
    if (options.videoScale) {
        frame.pictureWidth = width * *options.videoScale;
        frame.pictureHeight = height * *options.videoScale;
    } else if (options.videoSize) {
        // The ratios w/width and h/height are compared by cross multiplication, in 64 bits and
        // without rounding. A 320x200 picture in 1920x1080 gives 384000 >= 345600, so the height
        // binds and the picture is 1728x1080. In 640x480 it gives 128000 < 153600, so the width
        // binds and the picture is 640x400. Division rounds down, so the picture never exceeds the
        // frame.
        const auto [w, h] = *options.videoSize;
        // The largest picture of the surface's shape that fits, in whole pixels.
        const bool heightBinds =
            static_cast<std::int64_t>(w) * height >= static_cast<std::int64_t>(h) * width;
        frame.pictureWidth =
            heightBinds ? static_cast<int>(static_cast<std::int64_t>(h) * width / height) : w;
        frame.pictureHeight =
            heightBinds ? h : static_cast<int>(static_cast<std::int64_t>(w) * height / width);
    } else {
        frame.pictureWidth = width;
        frame.pictureHeight = height;
    }
    frame.width = options.videoSize ? options.videoSize->first : frame.pictureWidth;
    frame.height = options.videoSize ? options.videoSize->second : frame.pictureHeight;
    // Can only be true with both options: --scale alone makes the frame equal to the picture, and
    // --size alone fits the picture inside. A 320x200 picture at --scale 4 is 1280x800 and is
    // refused for --size 1024x768.
    if (frame.pictureWidth > frame.width || frame.pictureHeight > frame.height)
        throw UsageError("--scale " + std::to_string(options.videoScale.value_or(1)) + " makes the picture " +
                         std::to_string(frame.pictureWidth) + "x" + std::to_string(frame.pictureHeight) +
                         ", larger than --size " + std::to_string(frame.width) + "x" +
                         std::to_string(frame.height));
    // Half of the spare space goes before the picture: 1728 in 1920 leaves 96 on the left. With an
    // odd remainder the extra pixel falls on the right or at the bottom.
    frame.left = (frame.width - frame.pictureWidth) / 2;
    frame.top = (frame.height - frame.pictureHeight) / 2;
    return frame;
}

// Works on the digits as text, so no floating point rounding can shift a hundredth.
std::int64_t parseClockHundredths(const std::string& text) {
    const auto point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // Digits are needed on both sides of a point, so ".5" and "5." are refused. The five-digit
    // limit keeps stoll in range, and it also refuses longer forms with leading zeros.
    const bool wellFormed = !whole.empty() && whole.size() <= 5 && allDigits(whole) && fraction.size() <= 2 &&
                            allDigits(fraction) && (point == std::string::npos || !fraction.empty());
    if (wellFormed) {
        // The added zero makes one decimal mean tenths: ".5" becomes "50", while ".25" becomes
        // "250" and is cut back to "25". So "43200.25" gives 4320000 + 25 = 4320025.
        const std::int64_t hundredths =
            std::stoll(whole) * 100 + (fraction.empty() ? 0 : std::stoll((fraction + "0").substr(0, 2)));
        if (hundredths < hundredthsPerDay) return hundredths;
    }
    throw UsageError("--clock takes seconds since midnight below 86400 with at most two decimals, not \"" +
                     text + "\"");
}

// Ticks are kept in the order given; neither their order nor repeats are checked here. An empty
// text gives no keys, which checkCombination accepts only with --until.
std::vector<std::int64_t> parseKeyTicks(const std::string& text) {
    std::vector<std::int64_t> ticks;
    if (text.empty()) return ticks;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // For the last tick comma is npos, and substr cuts the huge count at the end of the text.
        // "600," leaves an empty last piece, which parseCount refuses.
        ticks.push_back(parseCount(text.substr(start, comma - start), "a tick of --keys"));
        if (comma == std::string::npos) return ticks;
        start = comma + 1;
    }
}

CaptureOptions parseCaptureOptions(const std::vector<std::string>& arguments) {
    CaptureOptions options;
    bool everyGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            // Nothing after "--" is looked at as an option. When it is the last argument the range
            // is empty.
            options.gameArguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                         arguments.end());
            break;
        }
        // The walk goes on after --help and --version, so an unknown argument or a bad value
        // beside them is still refused.
        if (argument == "--help" || argument == "-h") {
            options.helpRequested = true;
            continue;
        }
        if (argument == "--version") {
            options.versionRequested = true;
            continue;
        }
        // Only the first = splits, so a value may contain more of them. Without one, substr takes
        // the whole argument as the name.
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const auto setter = optionsWithValue().find(name);
        if (setter == optionsWithValue().end()) throw UsageError("unknown argument \"" + argument + "\"");
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else {
            if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
            // The next argument is taken as the value whatever it looks like, and the ++ keeps the
            // loop from reading it again as an option.
            value = arguments[++i];
        }
        setter->second(options, value);
        everyGiven = everyGiven || name == "--every";
    }
    // Someone asking for help or the version need not give a command line that could run.
    if (!options.helpRequested && !options.versionRequested) checkCombination(options, everyGiven);
    return options;
}
