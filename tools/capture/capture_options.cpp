/*
 * Turns the capture tool's command line into CaptureOptions or throws a UsageError that says what
 * is wrong. parseCaptureOptions walks the arguments once, looks each name up in a table of setters
 * and lets the setter parse and store the value. Rules that involve more than one option wait for
 * checkCombination after the walk, so the options may come in any order. Ticks and counts go
 * through parseCount, which sets their common range.
 */
#include "capture_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

namespace {

// 8,640,000 hundredths; the clock value must stay below it, so 86399.99 is the last time accepted.
constexpr std::int64_t hundredthsPerDay = 24LL * 60 * 60 * 100;
// Beyond this a run would take days of real time; it also keeps tick arithmetic far from overflow.
constexpr std::int64_t largestTick = std::numeric_limits<std::int32_t>::max();

// from_chars skips no spaces and takes no plus sign, and it reports overflow as an error.
// Comparing stop with end refuses trailing text, so "12x" fails although 12 was read.
std::int64_t parseCount(const std::string& text, const std::string& what) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 1 || value > largestTick)
        throw UsageError(what + " must be a whole number from 1 to " + std::to_string(largestTick) +
                         ", not \"" + text + "\"");
    return value;
}

// An empty text passes too, so a caller that needs a digit must test for that itself.
bool allDigits(const std::string& text) { return text.find_first_not_of("0123456789") == std::string::npos; }

using Setter = std::function<void(CaptureOptions&, const std::string&)>;

// A new option that takes a value needs only an entry here to be parsed. Setters assign, so when
// an option is given twice the later value replaces the earlier one.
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
    };
    return setters;
}

// The name ends in the extension of the one format written to it, in any case.
bool namedFor(const std::string& path, std::string_view extension) {
    // Without this test the subtraction below would wrap around for a path shorter than the
    // extension, and substr would throw.
    if (path.size() < extension.size()) return false;
    const std::string end = path.substr(path.size() - extension.size());
    // Only the path's letters are lowered, so the extension passed in must be lower case:
    // "RUN.WAV" matches ".wav".
    return std::equal(end.begin(), end.end(), extension.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

void checkOutputName(const std::optional<std::filesystem::path>& path, const char* option,
                     std::string_view extension, const char* format) {
    // An empty path is let through here, so that checkCombination can refuse it with a message of
    // its own.
    if (path && !path->empty() && !namedFor(path->string(), extension))
        throw UsageError(std::string(option) + " writes " + format + ": name the file *" +
                         std::string(extension) + ", not \"" + path->string() + "\"");
}

// The star scene and the orbit scene each end at a key press and at nothing else.
constexpr std::size_t keysTheScenesNeed = 2;

void checkCombination(const CaptureOptions& options, bool everyGiven) {
    if (everyGiven && !options.framesDirectory) throw UsageError("--every goes with --frames");
    if (options.keyTicks.empty() && !options.untilTick)
        throw UsageError("without keys the intro never ends: give --until");
    // The case of no keys has been refused above, so this one is reached with exactly one key, as
    // its message says.
    if (options.keyTicks.size() < keysTheScenesNeed && !options.untilTick)
        throw UsageError(
            "with one key the intro never ends: the star scene and the orbit scene each end at a "
            "key, so give --keys two ticks, or give --until");
    checkOutputName(options.audioFile, "--audio", ".wav", "WAV");
    checkOutputName(options.videoFile, "--video", ".mp4", "MP4");
    for (const auto* path : {&options.framesDirectory, &options.audioFile, &options.videoFile})
        if (*path && (*path)->empty()) throw UsageError("an output path must not be empty");
    if (options.directory.empty()) throw UsageError("--dir must not be empty");
}

}  // namespace

const char* captureUsage() {
    return "usage: zarizuda-capture [--dir DIR] [--clock SECONDS] [--keys T1,T2,...] "
           "[--frames DIR [--every N]] [--audio FILE.wav] [--until T] [--video FILE.mp4] "
           "[-- game arguments...]";
}

std::int64_t parseClockHundredths(const std::string& text) {
    const auto point = text.find('.');
    // Without a point, find gives npos and substr returns the whole text.
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // At most five digits keep stoll far from overflow; the limit of a day is tested afterwards. A
    // point must be followed by a digit, so "12." is refused, and so is ".5", which has no whole
    // part.
    const bool wellFormed = !whole.empty() && whole.size() <= 5 && allDigits(whole) && fraction.size() <= 2 &&
                            allDigits(fraction) && (point == std::string::npos || !fraction.empty());
    if (wellFormed) {
        // Appending a zero and keeping two digits reads one decimal as tenths: "43200.5" gives
        // 4320000 + 50 = 4320050, while "05" stays 5.
        const std::int64_t hundredths =
            std::stoll(whole) * 100 + (fraction.empty() ? 0 : std::stoll((fraction + "0").substr(0, 2)));
        if (hundredths < hundredthsPerDay) return hundredths;
    }
    throw UsageError("--clock takes seconds since midnight below 86400 with at most two decimals, not \"" +
                     text + "\"");
}

// Ticks are kept in the order given, without sorting or removing repeats. An empty text means no
// keys, but an empty item, as at the end of "10,", goes to parseCount and is refused.
std::vector<std::int64_t> parseKeyTicks(const std::string& text) {
    std::vector<std::int64_t> ticks;
    if (text.empty()) return ticks;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // For the last item comma is npos, and the count, though still huge after the subtraction,
        // is cut by substr to the end of the text.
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
            // Everything after the bare "--" is passed on unparsed, even where it looks like an
            // option of this tool.
            options.gameArguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                         arguments.end());
            break;
        }
        if (argument == "--help" || argument == "-h") {
            options.helpRequested = true;
            continue;
        }
        // The split is at the first equals sign, so a value may contain more of them: "--dir=a=b"
        // gives the directory "a=b".
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const auto setter = optionsWithValue().find(name);
        if (setter == optionsWithValue().end()) throw UsageError("unknown argument \"" + argument + "\"");
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else {
            if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
            // The next argument is taken as the value whatever it looks like, and the increment
            // keeps the loop from reading it again as an option.
            value = arguments[++i];
        }
        setter->second(options, value);
        everyGiven = everyGiven || name == "--every";
    }
    // A request for help skips the rules on combinations, so "--help" works alone; unknown names
    // and malformed values have still been refused in the loop.
    if (!options.helpRequested) checkCombination(options, everyGiven);
    return options;
}
