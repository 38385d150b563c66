// The built intro on a machine without a sound card, its audio driver left for it to choose: the
// tune runs on the silent clock, and nothing is said about it, on standard error or anywhere.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include "support/child_process.h"
#include "support/intro_folder.h"

using namespace std::chrono_literals;

namespace {

bool machineHasSoundCard() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error))
        if (entry.path().filename().string().starts_with("controlC")) return true;
    return false;
}

TEST(QuietWithoutSound, TheStarSceneRunsWithNothingOnStandardError) {
    if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
    if (machineHasSoundCard()) GTEST_SKIP() << "this machine has a sound card";
    IntroFolder folder;
    // Only the video driver is named: the audio driver is the intro's own choice.
    ChildProcess intro(builtProgram("zarizuda"), {},
                       {.directory = folder.path(),
                        .environment = {{"SDL_VIDEODRIVER", "dummy"}},
                        .unset = displayVariables(),
                        .captureErrors = true});
    // Long enough for the sound to start and the tune to be under way.
    ASSERT_FALSE(intro.waitFor(2s)) << "the intro ended in its star scene: " << intro.output();
    intro.signal(SIGTERM);
    const auto status = intro.waitFor(5s);
    ASSERT_TRUE(status) << "the intro did not end on SIGTERM";
    EXPECT_EQ(*status, 128 + SIGTERM);
    EXPECT_EQ(intro.output(), "");
    EXPECT_EQ(intro.errors(), "") << "the intro spoke without a sound card";
}

}  // namespace
