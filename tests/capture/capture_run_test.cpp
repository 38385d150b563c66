/*
 * Runs the built capture tool as a child process and judges it by its exit status, its output and
 * the files it leaves. Each test has its own CaptureRig, so nothing carries over from one to the
 * next. Tests of the picture and sound mostly fix the clock and stop at a known tick, which lets
 * frame counts and file sizes be worked out beforehand. Refusals are told apart by status: 2 for a
 * command line or output the tool will not take, 1 for something that cannot be made or reached.
 * Snapshots from filesBelow, taken before and after, show that other files were left alone.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "capture/capture_rig.h"
#include "support/built_files.h"
#include "support/png_reader.h"
#include "support/text_pattern.h"

namespace {

namespace fs = std::filesystem;

// Rows of the picture, both ends included, so the band is 16 rows high.
constexpr int creditBandTop = 233;
constexpr int creditBandBottom = 248;

std::string frameName(int tick) {
    char name[32];
    // Six digits with leading zeros, so tick 50 is frame-000050.png. This has to match the names
    // the tool writes.
    std::snprintf(name, sizeof name, "frame-%06d.png", tick);
    return name;
}

// Glyph pixels of the credit line: the two attributes the star scene sets aside for the font.
int creditPixels(const DecodedFrame& frame) {
    int count = 0;
    for (int y = creditBandTop; y <= creditBandBottom; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t attribute = frame.at(x, y);
            // An attribute whose palette entry is black cannot be seen, so a line that is drawn
            // but still dark counts as no pixels.
            if ((attribute == 9 || attribute == 12) &&
                frame.palette[attribute] != std::array<std::uint8_t, 3>{0, 0, 0})
                ++count;
        }
    return count;
}

class CaptureRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test's body from running, so the tests can rely on the
        // tool and data being there.
        if (!rig.ready()) GTEST_SKIP() << rig.missing();
    }
    CaptureRig rig;
};

TEST_F(CaptureRun, SameOptionsWriteIdenticalFilesAndLeaveTheRunDirectoryAlone) {
    const auto before = CaptureRig::filesBelow(rig.runDirectory());
    // The clock is given, so both runs start at the same time of day whenever the test runs. The
    // keys at 300 and 600 end both scenes before tick 700.
    const std::vector<std::string> common{"--clock", "43200", "--keys",  "300,600",
                                          "--until", "700",   "--every", "50"};
    for (const std::string name : {"first", "second"}) {
        auto arguments = common;
        arguments.insert(arguments.end(), {"--frames", name, "--audio", name + ".wav"});
        const ChildResult result = rig.capture(arguments);
        ASSERT_EQ(result.status, 0) << result.output;
    }
    // Output paths are taken from where the tool started, not from --dir.
    const auto first = CaptureRig::filesBelow(rig.top() / "first");
    // 700 ticks with every 50th kept are 14 frames, the last of them tick 700 itself.
    ASSERT_EQ(first.size(), 14u);
    EXPECT_TRUE(first.contains(frameName(50)));
    EXPECT_TRUE(first.contains(frameName(700)));
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print the bytes of whole images on a
    // failure.
    EXPECT_TRUE(first == CaptureRig::filesBelow(rig.top() / "second"));
    EXPECT_TRUE(readBytes(rig.top() / "first.wav") == readBytes(rig.top() / "second.wav"));
    // The tool reads its data from the run folder and must add, change or remove nothing there.
    EXPECT_TRUE(before == CaptureRig::filesBelow(rig.runDirectory()));
}

TEST_F(CaptureRun, FramesShowTheFirstCreditLineOnceTheFirstSecondHasPassed) {
    const ChildResult result = rig.capture({"--clock", "43200", "--until", "90", "--frames", "frames"});
    ASSERT_EQ(result.status, 0) << result.output;
    // At 60 ticks a second, tick 60 closes the first second, so the credit line must not show up
    // to and including it. Tick 70 is the first one looked at afterwards.
    for (const int tick : {1, 30, 60}) {
        const auto frame = readFrameFile(rig.top() / "frames" / frameName(tick));
        ASSERT_TRUE(frame) << tick;
        EXPECT_EQ(creditPixels(*frame), 0) << "tick " << tick;
    }
    const auto frame = readFrameFile(rig.top() / "frames" / frameName(70));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 640);
    EXPECT_EQ(frame->height, 480);
    // A low bound rather than an exact count, so that the test asks for visible text and not for
    // particular letters.
    EXPECT_GT(creditPixels(*frame), 20);
    // The stars are shown as well, in the near, middle and far star attributes.
    int stars = 0;
    // The comparison counts as 1 or 0, so this adds up the pixels with attributes 6 to 8.
    for (const std::uint8_t attribute : frame->indices) stars += attribute >= 6 && attribute <= 8;
    EXPECT_GT(stars, 10);
}

TEST_F(CaptureRun, SoundLastsExactlyTheTicksRun) {
    for (const int until : {1, 59, 700}) {
        const std::string name = "sound-" + std::to_string(until) + ".wav";
        const ChildResult result =
            rig.capture({"--clock", "43200", "--until", std::to_string(until), "--audio", name});
        ASSERT_EQ(result.status, 0) << result.output;
        const auto bytes = readBytes(rig.top() / name);
        // 48000 samples a second over 60 ticks are 800 samples a tick. One tick therefore gives 44
        // header bytes and 1600 bytes of sound, 1644 in all, and 700 ticks give 1120044.
        const std::size_t samples = static_cast<std::size_t>(until) * 48000 / 60;
        EXPECT_EQ(bytes.size(), 44 + 2 * samples) << "--until " << until;
    }
}

TEST_F(CaptureRun, UntilStopsAfterTheTickAskedForWithoutAHandOff) {
    const ChildResult result =
        rig.capture({"--clock", "43200", "--until", "125", "--frames", "frames", "--every", "5"});
    ASSERT_EQ(result.status, 0) << result.output;
    // A run that reached the hand-off would have printed its line here.
    EXPECT_EQ(result.output, "");
    const auto frames = CaptureRig::filesBelow(rig.top() / "frames");
    // Frames are kept at multiples of 5, so the first is tick 5 and not tick 1, and 125 / 5 = 25.
    // Tick 130 would be the next one, past the end.
    EXPECT_EQ(frames.size(), 25u);
    EXPECT_TRUE(frames.contains(frameName(5)));
    EXPECT_TRUE(frames.contains(frameName(125)));
    EXPECT_FALSE(frames.contains(frameName(130)));
    EXPECT_FALSE(frames.contains(frameName(4)));
}

TEST_F(CaptureRun, WholeIntroEndsInTheHandOffLineWithTheGameArguments) {
    // One key for each of the two scenes. With no --until the run goes on to the hand-off, which
    // the tool prints instead of starting the game.
    const ChildResult result =
        rig.capture({"--clock", "43200", "--keys", "100,200", "--", "-level", "3", "two words"});
    EXPECT_EQ(result.status, 0);
    // The arguments are joined by blanks without quotes, so "two words" looks like two arguments
    // in this line.
    EXPECT_EQ(result.output, "hand-off: ./ruk -level 3 two words\n");
}

TEST_F(CaptureRun, MissingFontEndsInTheIntrosOwnReport) {
    // Removes the rig's own copy after the rig found it ready, so the test is not skipped and the
    // built data stays whole.
    fs::remove(rig.runDirectory() / "obli.fnt");
    const ChildResult result =
        rig.capture({"--clock", "43200", "--audio", "sound.wav", "--frames", "frames"});
    // The intro's own failure status comes through, distinct from the tool's 1 and 2.
    EXPECT_EQ(result.status, 255);
    EXPECT_TRUE(text_pattern::matches(result.output, text_pattern::report("File not found")))
        << result.output;
    // What had been seen and heard up to the stop is still written: nothing, before the first tick.
    EXPECT_EQ(readBytes(rig.top() / "sound.wav").size(), 44u);
    EXPECT_TRUE(CaptureRig::filesBelow(rig.top() / "frames").empty());
}

TEST_F(CaptureRun, BadCommandLinesGetOneLinePointingToTheHelpAndStatusTwo) {
    const std::vector<std::vector<std::string>> refused{
        {"--until"},          {"--until", "0"}, {"--keys", "a,b"},          {"--every", "3"},
        {"--clock", "90000"}, {"extra"},        {"--audio", "run/ruk.set"},  // the run's own files are never
                                                                             // outputs
    };
    for (const auto& arguments : refused) {
        const ChildResult result = rig.captureWithErrors(arguments);
        EXPECT_EQ(result.status, 2) << arguments.front();
        // The bracketed part cannot match a line break, so the message has to be a single line.
        EXPECT_TRUE(text_pattern::matches(result.output, "zarizuda-capture: [^\n]* \\(see --help\\)\n"))
            << result.output;
    }
    // The last row names this file as the sound output. Opening it for writing would have cut it
    // short, so its 100 bytes show that it was refused first.
    EXPECT_EQ(readBytes(rig.runDirectory() / "ruk.set").size(), 100u);
}

// Each of these would otherwise be found out only after the whole run. Without --until a run
// that went ahead would end in the hand-off line.
TEST_F(CaptureRun, OutputsThatCannotBeMadeAreRefusedBeforeTheRun) {
    // A plain file stands where a folder is needed, so frames cannot be made below it.
    std::ofstream(rig.top() / "plain-file") << "not a folder";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool withoutPrograms;
    };
    const Case cases[] = {
        {"video without ffmpeg", {"--video", "intro.mp4", "--audio", "a.wav"}, true},
        {"sound in a missing folder", {"--audio", "missing/a.wav"}, false},
        {"frames below a file", {"--frames", "plain-file/frames"}, false},
    };
    for (const Case& c : cases) {
        ChildProcess::Options options;
        // A PATH that leads to a folder that does not exist hides ffmpeg even where it is
        // installed.
        if (c.withoutPrograms) options.environment["PATH"] = (rig.top() / "nothing-here").string();
        const ChildResult result = rig.capture(c.arguments, options);
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_EQ(result.output, "") << c.what;
    }
    EXPECT_FALSE(fs::exists(rig.top() / "intro.mp4"));
    // This sound file could have been made, but it was asked for together with a video that could
    // not, and neither may be left behind.
    EXPECT_FALSE(fs::exists(rig.top() / "a.wav"));
    EXPECT_FALSE(fs::exists(rig.top() / "missing"));
}

// What is there and not the tool's own output is never replaced nor written into: a device, a
// pipe, a socket, a folder given as a file, a link to one of them, the game of the run, or a
// folder of other things given for the frames. Each is refused before the run, with one line.
TEST_F(CaptureRun, WhatIsNotItsOwnOutputIsRefusedAndLeftAsItWas) {
    const fs::path top = rig.top();
    // Each named as the output it stands in for, so that only what it is can refuse it.
    const bool nodesMade = ::mknod((top / "device.wav").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
    // Making a device node needs a privilege that ordinary users lack. EPERM therefore only drops
    // the rows marked needsNodes, while any other error fails the test.
    ASSERT_TRUE(nodesMade || errno == EPERM) << std::strerror(errno);
    if (nodesMade) ::mknod((top / "device.mp4").c_str(), S_IFCHR | 0600, ::makedev(1, 3));
    ASSERT_EQ(::mkfifo((top / "pipe.wav").c_str(), 0600), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed, and one byte is held back, so the path is still terminated when it
    // fills the field.
    std::strncpy(address.sun_path, (top / "socket.wav").c_str(), sizeof address.sun_path - 1);
    // bind is what creates the socket's entry in the folder; no connection is ever made.
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_directory(top / "folder.wav");
    fs::create_directory(top / "devices");  // a folder like /dev: not of frames
    if (nodesMade) ::mknod((top / "devices" / "null").c_str(), S_IFCHR | 0600, ::makedev(1, 3));
    std::ofstream(top / "devices" / "frame-000001.png") << "a frame of an earlier run";
    std::ofstream(top / "run" / "ruk") << "#!/bin/sh\n";
    fs::create_symlink("pipe.wav", top / "link-to-pipe.mp4");
    fs::create_symlink("device.wav", top / "link-to-device.wav");
    // Three ways to the same game: a link, a link whose path is spelled with an extra "./", and a
    // hard link. Comparing names would miss them. The hard link is not even a link to follow, so
    // only the file's identity gives it away.
    fs::create_symlink("run/ruk", top / "game.wav");
    fs::create_symlink("run/./ruk", top / "game.mp4");
    fs::create_hard_link(top / "run" / "ruk", top / "game-again.wav");
    fs::create_directory(top / "pictures");  // the maker's own, not frames
    std::ofstream(top / "pictures" / "holiday.png") << "a picture";
    // One digit where the tool writes six, so this must not count as one of its frames.
    std::ofstream(top / "pictures" / "frame-1.png") << "a picture named almost as a frame";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool needsNodes;
    };
    const Case cases[] = {
        {"sound over a device", {"--audio", "device.wav"}, true},
        {"video over a device", {"--video", "device.mp4"}, true},
        {"sound over a link to a device", {"--audio", "link-to-device.wav"}, true},
        {"sound over a pipe", {"--audio", "pipe.wav"}, false},
        {"video over a link to a pipe", {"--video", "link-to-pipe.mp4"}, false},
        {"sound over a socket", {"--audio", "socket.wav"}, false},
        {"sound over a folder", {"--audio", "folder.wav"}, false},
        {"sound over the game through a link", {"--audio", "game.wav"}, false},
        {"video over the game through a link", {"--video", "game.mp4"}, false},
        {"sound over the game through a hard link", {"--audio", "game-again.wav"}, false},
        {"frames into a folder of the maker's pictures", {"--frames", "pictures"}, false},
        {"frames into a folder of other files", {"--frames", "devices"}, false},
        {"frames into the run's folder", {"--frames", "run"}, false},
        {"frames over a pipe", {"--frames", "pipe.wav"}, false},
    };
    // Holds regular files only. filesBelow passes over devices, pipes and sockets, and reading the
    // pipe would wait for a writer, so those are looked at one by one after the runs.
    const auto before = CaptureRig::filesBelow(top);
    for (const Case& c : cases) {
        if (c.needsNodes && !nodesMade) continue;  // mknod is not permitted here
        // Keeps the run to two ticks should a row be accepted by mistake.
        std::vector<std::string> arguments{"--until", "2"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ChildResult result = rig.captureWithErrors(arguments);
        EXPECT_EQ(result.status, 2) << c.what;
        EXPECT_TRUE(text_pattern::matches(result.output, "zarizuda-capture: [^\n]* \\(see --help\\)\n"))
            << c.what << ": " << result.output;
    }
    // Comparing names and bytes catches a changed file as well as a new one, a leftover temporary
    // file included.
    EXPECT_EQ(CaptureRig::filesBelow(top), before);
    struct stat info {};
    if (nodesMade) {
        EXPECT_TRUE(::stat((top / "device.wav").c_str(), &info) == 0 && S_ISCHR(info.st_mode));
    }
    // An output moved into place over the pipe would leave a regular file under its name, so the
    // type is checked and not just that something is there.
    EXPECT_TRUE(::stat((top / "pipe.wav").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_TRUE(::lstat((top / "socket.wav").c_str(), &info) == 0 && S_ISSOCK(info.st_mode));
    EXPECT_TRUE(fs::is_directory(top / "folder.wav"));
    ::close(listening);
}

// Frames of an earlier run may be written over: the folder holds nothing else.
TEST_F(CaptureRun, FramesGoIntoAFolderOfFramesOnly) {
    ASSERT_EQ(rig.capture({"--until", "2", "--frames", "frames"}).status, 0);
    ASSERT_EQ(rig.capture({"--until", "2", "--frames", "frames"}).status, 0);
    // Ticks 1 and 2 again: the second run replaces the frames of the first and adds none.
    EXPECT_EQ(CaptureRig::filesBelow(rig.top() / "frames").size(), 2u);
}

// A path that cannot be used says why, not that memory ran out.
TEST_F(CaptureRun, PathErrorsAreNamedByTheirCause) {
    fs::create_symlink("loop-b.mp4", rig.top() / "loop-a.mp4");
    // Each link points to the other, so following either never reaches a file.
    fs::create_symlink("loop-a.mp4", rig.top() / "loop-b.mp4");
    // With its ending the name has 304 characters, more than the 255 bytes that Linux file systems
    // commonly allow for one name.
    const std::string longName(300, 'n');
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* cause;
    };
    const Case cases[] = {
        {"a link that loops", {"--audio", "loop-a.mp4/sound.wav"}, "has a link that loops"},
        {"the loop itself", {"--video", "loop-b.mp4"}, "has a link that loops"},
        {"a name of 300 characters", {"--audio", longName + ".wav"}, "is too long"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--until", "2"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ChildResult result = rig.captureWithErrors(arguments);
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_NE(result.output.find(c.cause), std::string::npos) << c.what << ": " << result.output;
        EXPECT_EQ(result.output.find("out of memory"), std::string::npos) << c.what;
    }
    // Started from a working folder whose path is longer than a path may be; the shell goes down
    // one level at a time (bash: its cd does not need the whole path), and removes the levels again.
    const std::string script =
        "top=$PWD; level=$(printf '%0200d' 0); for i in $(seq 25); do mkdir $level && cd $level || exit 9; "
        "done;"
        " \"$0\" --dir \"$top/run\" --until 2 --audio sound.wav 2>&1; status=$?; cd \"$top\"; rm -rf $level;"
        " exit $status";
    // 25 levels of 200 characters and a slash make 5025, beyond the 4096 of a Linux path. The
    // script keeps the tool's status before cd and rm can overwrite it, and a folder that cannot
    // be made ends in 9, which cannot be mistaken for the tool's 1.
    ChildProcess::Options inTop;
    inTop.directory = rig.top();
    const ChildResult deep = runChild("/bin/bash", {"-c", script, builtProgram("zarizuda-capture")}, inTop);
    EXPECT_EQ(deep.status, 1) << deep.output;
    EXPECT_TRUE(deep.output.starts_with("zarizuda-capture: the path ")) << deep.output;
    EXPECT_TRUE(deep.output.ends_with(" is too long: give a shorter one\n")) << deep.output;
}

TEST_F(CaptureRun, VideoIsAnMp4WithPictureAndSoundWhereFfmpegIsInstalled) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    // The same capture twice, for the comparison below: anything that differs from run to run,
    // such as a creation time in the file, would show up there.
    for (const std::string name : {"one.mp4", "two.mp4"}) {
        const ChildResult result = rig.capture({"--clock", "43200", "--until", "30", "--video", name});
        ASSERT_EQ(result.status, 0) << result.output;
    }
    const auto video = readBytes(rig.top() / "one.mp4");
    ASSERT_GT(video.size(), 12u);
    // An MP4 file opens with a box whose first four bytes are its length and the next four its
    // type. The size check above keeps this read inside the file.
    EXPECT_EQ(std::string(video.begin() + 4, video.begin() + 8), "ftyp");
    EXPECT_TRUE(video == readBytes(rig.top() / "two.mp4"));
    if (std::system("command -v ffprobe >/dev/null 2>&1") == 0) {
        const std::string probe =
            "ffprobe -v error -show_entries stream=codec_name,width,height,pix_fmt,r_frame_rate"
            ",sample_rate,channels -of compact=p=0:nk=0 " +
            (rig.top() / "one.mp4").string() + " > " + (rig.top() / "streams.txt").string();
        ASSERT_EQ(std::system(probe.c_str()), 0);
        const auto streams = readBytes(rig.top() / "streams.txt");
        // The probe's own output has to go before the files are counted below, where just the two
        // videos and the run folder's files are expected.
        fs::remove(rig.top() / "streams.txt");
        EXPECT_EQ(std::string(streams.begin(), streams.end()),
                  "codec_name=h264|width=640|height=480|pix_fmt=yuv420p|r_frame_rate=60/1\n"
                  "codec_name=aac|sample_rate=48000|channels=1|r_frame_rate=0/0\n");
    }
    // Only the finished video is left behind, no temporary file.
    EXPECT_EQ(CaptureRig::filesBelow(rig.top()).size(),
              2u + CaptureRig::filesBelow(rig.runDirectory()).size());
}

}  // namespace
