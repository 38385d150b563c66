// Starts of the intro on a live X server, as a parallel run of the suite and the benchmarks have
// them: several test processes at once, each with its own server, and on each server two intros
// coming and going together while another client looks for their window over and over, as the
// window tests and the benchmarks do with xdotool. Every start opens the display; the intro then stops at
// once with the report of its missing font, which it loads next. A start that found the display "cannot be
// opened" though its server was up is what this guards against.

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "limited_run.h"
#include "support/intro_folder.h"
#include "support/text_pattern.h"
#include "support/xvfb_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Per test process; the four processes of the suite below make 320 starts.
constexpr int startsPerServer = 80;
// Intros on one server at once; they and the window's seeker keep a little more than one
// processor busy, which the PROCESSORS of these tests count (CMakeLists.txt).
constexpr unsigned startsAtOnce = 2;
constexpr auto startDeadline = 30s;

// The report begins on a line of its own.
const std::string fontReport =
    std::string("\r?\n?File not found in module ZARIZUDA at address ") + text_pattern::address + "\r?\n";

class StartsOnALiveDisplay : public ::testing::TestWithParam<int> {};

TEST_P(StartsOnALiveDisplay, EveryStartOpensTheDisplay) {
    if (!builtDataAvailable()) GTEST_SKIP() << "the built font and picture are missing";
    const XvfbServer x;
    if (!x.available()) GTEST_SKIP() << "Xvfb is not installed";
    const IntroFolder folder;
    fs::remove(folder / introfolder::font);
    const LimitedRun start{builtProgram("zarizuda"),
                           {},
                           folder.path(),
                           {{"DISPLAY", x.display()}, {"SDL_AUDIODRIVER", "dummy"}},
                           displayVariables()};
    std::atomic<bool> done{false};
    std::thread seeker([&] {
        while (!done) x.run("xdotool search --class zarizuda >/dev/null 2>&1");
    });
    const auto results =
        runAllLimited(std::vector<LimitedRun>(startsPerServer, start), startDeadline, startsAtOnce);
    done = true;
    seeker.join();
    int failed = 0;
    for (const RunResult& r : results) {
        if (r.finished && !r.signalled && r.status == 255 && text_pattern::matches(r.output, fontReport))
            continue;
        if (++failed <= 3)
            ADD_FAILURE() << "a start on " << x.display() << " ended with status " << r.status
                          << ", output \"" << r.output << "\", errors \"" << r.errors << "\"";
    }
    EXPECT_EQ(failed, 0) << "of " << startsPerServer << " starts";
    std::cout << "  " << startsPerServer << " starts on " << x.display() << ", " << failed << " failed\n";
}

INSTANTIATE_TEST_SUITE_P(FourServers, StartsOnALiveDisplay, ::testing::Range(0, 4));

}  // namespace
