// The capture tool's own outputs appear whole or not at all: a folder of its outputs takes the
// next run, that run's frames alone stay in it, and an interrupted or limited run leaves no
// temporary file and no half-written output behind.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "capture/capture_rig.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Any temporary file of the tool's, anywhere below the folder.
std::vector<std::string> temporariesBelow(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

std::string textOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool haveFfmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

class CaptureOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        if (!rig.ready()) GTEST_SKIP() << rig.missing();
    }
    CaptureRig rig;
};

// A folder that holds only what this tool wrote there is its own: the README's first example
// runs again, and after a run the folder holds that run's frames only.
TEST_F(CaptureOutputs, AFolderOfItsOwnOutputsTakesTheNextRunAndKeepsOnlyItsFrames) {
    struct Case {
        const char* what;
        std::vector<std::string> first;
        std::vector<std::string> second;
        std::set<std::string> left;
    };
    const Case cases[] = {
        {"the README's example, run again",
         {"--until", "2", "--frames", "a", "--audio", "a/intro.wav"},
         {"--until", "2", "--frames", "a", "--audio", "a/intro.wav"},
         {"frame-000001.png", "frame-000002.png", "intro.wav"}},
        {"a longer run, then a shorter",
         {"--until", "20", "--frames", "b"},
         {"--until", "3", "--frames", "b"},
         {"frame-000001.png", "frame-000002.png", "frame-000003.png"}},
        {"every second frame after every one",
         {"--until", "6", "--frames", "c"},
         {"--until", "6", "--frames", "c", "--every", "2"},
         {"frame-000002.png", "frame-000004.png", "frame-000006.png"}},
    };
    for (const Case& c : cases) {
        const ChildResult first = rig.captureWithErrors(c.first);
        ASSERT_EQ(first.status, 0) << c.what << ": " << first.output;
        const ChildResult second = rig.captureWithErrors(c.second);
        EXPECT_EQ(second.status, 0) << c.what << ": " << second.output;
        const fs::path folder = rig.top() / c.second[3];
        EXPECT_EQ(namesIn(folder), c.left) << c.what;
    }
}

// SIGINT, SIGTERM or SIGHUP in the middle of a run: the tool stops ffmpeg, removes its temporary
// files, leaves an earlier output as it was, and ends by the signal.
TEST_F(CaptureOutputs, AnInterruptedRunLeavesNoTemporaryFile) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const fs::path top = rig.top() / ("signal-" + std::to_string(signal));
        fs::create_directory(top);
        std::ofstream(top / "a.wav") << "an earlier sound";
        ChildProcess::Options options;
        options.directory = top;
        ChildProcess tool(rig.binary().string(),
                          {"--dir", rig.runDirectory().string(), "--until", "3000", "--frames", "f",
                           "--every", "60", "--audio", "a.wav", "--video", "v.mp4"},
                          options);
        // The sound's temporary file is made after the video's, and both before the first tick.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (temporariesBelow(top).size() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_GE(temporariesBelow(top).size(), 2u) << "signal " << signal;
        tool.signal(signal);
        const std::optional<int> status = tool.waitFor(std::chrono::seconds(30));
        EXPECT_EQ(status, 128 + signal) << tool.output();
        EXPECT_EQ(temporariesBelow(top), std::vector<std::string>{}) << "signal " << signal;
        EXPECT_EQ(textOf(top / "a.wav"), "an earlier sound") << "signal " << signal;
        EXPECT_FALSE(fs::exists(top / "v.mp4")) << "signal " << signal;
    }
}

// Under a file-size limit the write fails: the tool names the output and the limit, ends with a
// failure, leaves no temporary file, and an earlier output under the name stays as it was.
TEST_F(CaptureOutputs, AFileSizeLimitEndsTheRunWithItsCauseAndNoTemporaryFile) {
    struct Case {
        const char* what;
        const char* limit;  // bytes
        std::vector<std::string> arguments;
        const char* output;
        bool needsFfmpeg;
    };
    const Case cases[] = {
        {"sound", "16384", {"--until", "60", "--audio", "out.wav"}, "out.wav", false},
        {"a frame", "200", {"--until", "2", "--frames", "f"}, "f/frame-000001.png", false},
        {"video", "4000", {"--until", "120", "--video", "out.mp4"}, "out.mp4", true},
    };
    for (const Case& c : cases) {
        if (c.needsFfmpeg && !haveFfmpeg()) continue;
        fs::create_directories((rig.top() / c.output).parent_path());
        std::ofstream(rig.top() / c.output) << "an earlier output";
        std::vector<std::string> arguments{"--fsize=" + std::string(c.limit),
                                           "/bin/sh",
                                           "-c",
                                           "exec \"$0\" \"$@\" 2>&1",
                                           rig.binary().string(),
                                           "--dir",
                                           "run"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess::Options inTop;
        inTop.directory = rig.top();
        const ChildResult result = runChild("/usr/bin/prlimit", arguments, inTop);
        EXPECT_EQ(result.status, 1) << c.what << ": " << result.output;
        EXPECT_NE(result.output.find(fs::path(c.output).filename().string()), std::string::npos)
            << c.what << ": " << result.output;
        EXPECT_NE(result.output.find("ulimit -f"), std::string::npos) << c.what << ": " << result.output;
        EXPECT_EQ(temporariesBelow(rig.top()), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(textOf(rig.top() / c.output), "an earlier output") << c.what;
    }
}

}  // namespace
