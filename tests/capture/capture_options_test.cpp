/*
 * Feeds argument lists to parseCaptureOptions and compares the CaptureOptions that come back, or
 * expects a UsageError where the line cannot run. Accepted video lines are carried one step
 * further, into videoFrame, which places the picture inside the video. The clock text has its own
 * tests through parseClockHundredths. The tables put the failing case into the message, so a new
 * case is one more row.
 */
#include <gtest/gtest.h>

#include "capture_options.h"

namespace {

using Arguments = std::vector<std::string>;

TEST(CaptureOptions, DefaultsRunToTheHandOffWithKeysAt600And1200) {
    const CaptureOptions options = parseCaptureOptions({});
    EXPECT_EQ(options.directory, ".");
    EXPECT_FALSE(options.startHundredths.has_value());
    EXPECT_EQ(options.keyTicks, (std::vector<std::int64_t>{600, 1200}));
    EXPECT_FALSE(options.framesDirectory || options.audioFile || options.videoFile || options.untilTick);
    EXPECT_EQ(options.every, 1);
}

TEST(CaptureOptions, EveryOptionTakesItsValueSeparatelyOrAfterAnEqualsSign) {
    const CaptureOptions options =
        parseCaptureOptions({"--dir", "demo", "--clock=43200.25", "--keys", "5,3,3", "--frames", "out",
                             "--every=10", "--audio", "a.wav", "--until", "700", "--video=v.mp4"});
    EXPECT_EQ(options.directory, "demo");
    // 43200 seconds are 4320000 hundredths, and .25 adds 25.
    EXPECT_EQ(options.startHundredths, 4320025);
    // Key ticks stay in the order given, repeats included: 5,3,3 is neither sorted nor thinned
    // out.
    EXPECT_EQ(options.keyTicks, (std::vector<std::int64_t>{5, 3, 3}));
    EXPECT_EQ(options.framesDirectory, "out");
    EXPECT_EQ(options.every, 10);
    EXPECT_EQ(options.audioFile, "a.wav");
    EXPECT_EQ(options.untilTick, 700);
    EXPECT_EQ(options.videoFile, "v.mp4");
}

TEST(CaptureOptions, EverythingAfterTheDoubleDashGoesToTheGameUnchanged) {
    const CaptureOptions options =
        parseCaptureOptions({"--until", "9", "--", "--until", "two words", "--", ""});
    // The first double dash ends the tool's own options, so the second --until leaves this at 9,
    // and the later double dash and the empty argument are passed on like other words.
    EXPECT_EQ(options.untilTick, 9);
    EXPECT_EQ(options.gameArguments, (Arguments{"--until", "two words", "--", ""}));
}

TEST(CaptureOptions, EmptyKeyListIsAllowedOnlyWithAnEnd) {
    EXPECT_TRUE(parseCaptureOptions({"--keys", "", "--until", "50"}).keyTicks.empty());
    EXPECT_THROW(parseCaptureOptions({"--keys", ""}), UsageError);
}

TEST(CaptureOptions, OneKeyIsEnoughOnlyWithAnEndAndOutputsMayBeNamedInAnyCase) {
    EXPECT_EQ(parseCaptureOptions({"--keys", "10", "--until", "50"}).keyTicks,
              (std::vector<std::int64_t>{10}));
    // The ending is compared without regard to case, but the path is kept as typed.
    EXPECT_EQ(parseCaptureOptions({"--audio", "A.WAV", "--video", "v.Mp4"}).videoFile, "v.Mp4");
}

TEST(CaptureOptions, HelpSkipsTheChecksOfTheRest) {
    // An empty --keys without --until is refused in an earlier test. Here --help comes after it,
    // so that check has to wait until the whole line has been read.
    EXPECT_TRUE(parseCaptureOptions({"--keys", "", "--help"}).helpRequested);
}

TEST(CaptureOptions, RefusesCommandLinesThatCannotRun) {
    // The size rows sit close to their limits. Scale 3 makes the picture 1920x1440, too high for
    // 1080 rows, and scale 1 needs 640 columns where 638 are given. 7682x4320 is even and larger
    // than the picture, so it takes an upper limit to refuse it.
    const std::vector<Arguments> refused{
        {"--frames"},                       // value missing
        {"--bogus"},                        // unknown option
        {"stray"},                          // game arguments need "--"
        {"--every", "2"},                   // --every without --frames
        {"--frames", "f", "--every", "0"},  // not a positive count
        {"--until", "-5"},
        {"--until", "12x"},
        {"--until", "99999999999"},
        {"--keys", "600,,1200"},
        {"--keys", "0"},
        {"--keys", "600,"},
        {"--audio", ""},
        {"--dir", ""},
        {"--clock", "noon"},
        // Runs that never reach the hand-off: each scene ends at a key, and nothing ends them else.
        {"--keys", "10"},
        {"--clock", "43200", "--keys", "10"},
        // An output named for another format than the one written to it.
        {"--video", "x.avi"},
        {"--video", "x.mp4.tmp"},
        {"--audio", "x.mp3"},
        {"--audio", "wav"},
        // A video's size: only for a video, in whole even pixels, never smaller than the picture.
        {"--scale", "2"},
        {"--size", "1920x1080"},
        {"--video", "v.mp4", "--scale", "0"},
        {"--video", "v.mp4", "--scale", "17"},
        {"--video", "v.mp4", "--scale", "1.5"},
        {"--video", "v.mp4", "--size", "1920"},
        {"--video", "v.mp4", "--size", "1920x"},
        {"--video", "v.mp4", "--size", "1921x1080"},
        {"--video", "v.mp4", "--size", "1920X1080"},
        {"--video", "v.mp4", "--size", "-640x480"},
        {"--video", "v.mp4", "--size", "7682x4320"},
        {"--video", "v.mp4", "--scale", "3", "--size", "1920x1080"},
        {"--video", "v.mp4", "--scale", "1", "--size", "638x480"},
    };
    for (const auto& arguments : refused) {
        std::string line;
        // Brackets keep an empty argument visible in the message, as in [--audio][].
        for (const auto& argument : arguments) line += "[" + argument + "]";
        EXPECT_THROW(parseCaptureOptions(arguments), UsageError) << line;
    }
}

struct FrameCase {
    Arguments arguments;
    // In order: the video's width and height, the picture's width and height in it, and the
    // picture's left and top offsets.
    VideoFrame frame;
};

// With --size alone the picture grows until one side fits: 1080 rows give 640 * 1080 / 480 = 1440
// columns, and (1920 - 1440) / 2 = 240 are left on each side. With --scale as well the factor is
// fixed: 2 gives 1280x960, with margins of 320 and 60.
TEST(CaptureOptions, VideoFrameHoldsThePictureScaledAndCentred) {
    const FrameCase cases[] = {
        {{}, {640, 480, 640, 480, 0, 0}},
        {{"--scale", "1"}, {640, 480, 640, 480, 0, 0}},
        {{"--scale", "3"}, {1920, 1440, 1920, 1440, 0, 0}},
        {{"--size", "1920x1080"}, {1920, 1080, 1440, 1080, 240, 0}},
        {{"--size", "640x480"}, {640, 480, 640, 480, 0, 0}},
        {{"--size", "1280x1280"}, {1280, 1280, 1280, 960, 0, 160}},
        {{"--size", "3840x2160"}, {3840, 2160, 2880, 2160, 480, 0}},
        {{"--scale", "2", "--size", "1920x1080"}, {1920, 1080, 1280, 960, 320, 60}},
        {{"--scale", "1", "--size", "642x482"}, {642, 482, 640, 480, 1, 1}},
    };
    for (const auto& c : cases) {
        // --scale and --size are refused without a video, so each row needs one in front.
        Arguments arguments{"--video", "v.mp4"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::string line;
        for (const auto& argument : arguments) line += "[" + argument + "]";
        EXPECT_EQ(videoFrame(parseCaptureOptions(arguments), 640, 480), c.frame) << line;
    }
}

struct ClockCase {
    const char* text;
    std::int64_t hundredths;
};

// A single decimal counts tenths, so .2 is 20 hundredths, and leading zeros change nothing.
// 86399.99 is the last hundredth of a day.
TEST(CaptureOptions, ClockIsReadInExactHundredths) {
    const ClockCase cases[] = {
        {"0", 0},    {"43200", 4320000},    {"43200.25", 4320025}, {"43200.2", 4320020},
        {"0.01", 1}, {"86399.99", 8639999}, {"00007.50", 750},
    };
    for (const auto& c : cases) EXPECT_EQ(parseClockHundredths(c.text), c.hundredths) << c.text;
}

// 86400 would already be the next day. A third decimal cannot be held in hundredths, and a point
// needs digits on both sides. Exponents, hexadecimal and leading blanks, which strtod would
// accept, are refused too.
TEST(CaptureOptions, ClockRefusesWhatIsNoTimeOfDayInHundredths) {
    for (const char* text :
         {"", "86400", "99999", "100000", "-1", "1.", ".5", "1.234", "1e3", "12:00", " 1", "0x10"})
        EXPECT_THROW(parseClockHundredths(text), UsageError) << "\"" << text << "\"";
}

}  // namespace
