// The window's Wayland buffers held to the protocol under a real compositor, which keeps a buffer
// until it releases it: the probe shows frames as fast as they go, and libwayland's own log of
// the requests and events on the connection says which buffer each frame was drawn into and
// attached, whether the compositor had released it since it was last attached, and what damage
// came with it. Torn frames and damage that misses a frame's rectangles do not show reliably on
// the screen of a headless compositor; the log shows them every time.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/built_files.h"
#include "support/sway_session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int probeFrames = 120;

// What the probe's run did to its surface, read off its log.
struct ProbeRun {
    bool done = false;
    int presents = 0;
    int attaches = 0;
    int releases = 0;
    std::vector<std::string> faults;  // each a line of the log that breaks the protocol's rules
};

// "wl_surface@12.attach(wl_buffer@30, 0, 0)" after the arrow of a request: the object and the
// arguments of a message named `message`, or false.
bool messageOf(const std::string& line, const std::string& message, std::string& object,
               std::string& arguments) {
    const std::size_t call = line.find("." + message + "(");
    if (call == std::string::npos) return false;
    const std::size_t at = line.rfind(' ', call);
    object = line.substr(at + 1, call - at - 1);
    const std::size_t open = call + message.size() + 2;
    arguments = line.substr(open, line.rfind(')') - open);
    return true;
}

// The rectangles a "probe present" line names, as "x, y, w, h" the way the log writes them.
std::vector<std::string> presentedRects(const std::string& line) {
    std::vector<std::string> rects;
    std::istringstream words(line.substr(std::string("probe present").size()));
    std::string rect;
    while (words >> rect) {
        for (std::size_t comma = rect.find(','); comma != std::string::npos;
             comma = rect.find(',', comma + 2))
            rect.replace(comma, 1, ", ");
        rects.push_back(rect);
    }
    return rects;
}

ProbeRun readProbeLog(const fs::path& log) {
    ProbeRun run;
    std::ifstream in(log);
    std::string surface;                // "wl_surface@N"
    std::map<std::string, bool> held;   // each live buffer: attached and not released since
    std::vector<std::string> expected;  // the damage the last present's rectangles call for
    std::vector<std::string> damaged;
    const auto fault = [&](const std::string& what, const std::string& line) {
        if (run.faults.size() < 10) run.faults.push_back(what + ": " + line);
    };
    for (std::string line; std::getline(in, line);) {
        std::replace(line.begin(), line.end(), '#', '@');  // libwayland from 1.22 on writes "wl_buffer#30"
        std::string object;
        std::string arguments;
        if (line.starts_with("probe surface ")) {
            surface = "wl_surface@" + line.substr(std::string("probe surface ").size());
        } else if (line.starts_with("probe present")) {
            ++run.presents;
            expected = presentedRects(line);
            damaged.clear();
        } else if (line == "probe done") {
            run.done = true;
            break;  // SDL's own requests follow, as the window closes
        } else if (messageOf(line, "create_buffer", object, arguments)) {
            const std::size_t id = arguments.find("wl_buffer@");
            held[arguments.substr(id, arguments.find(',', id) - id)] = false;
        } else if (messageOf(line, "release", object, arguments)) {
            ++run.releases;
            held[object] = false;
        } else if (messageOf(line, "destroy", object, arguments) && object.starts_with("wl_buffer@")) {
            held.erase(object);
        } else if (messageOf(line, "attach", object, arguments) && object == surface) {
            const std::string buffer = arguments.substr(0, arguments.find(','));
            if (buffer == "nil") continue;  // SDL's, before the window is first shown
            ++run.attaches;
            if (held[buffer]) fault("drawn into while the compositor held it", line);
            held[buffer] = true;
        } else if ((messageOf(line, "damage_buffer", object, arguments) ||
                    messageOf(line, "damage", object, arguments)) &&
                   object == surface) {
            damaged.push_back(arguments);
        } else if (messageOf(line, "commit", object, arguments) && object == surface && run.presents > 0) {
            if (damaged != expected) {
                std::string want;
                for (const std::string& rect : expected) want += " (" + rect + ")";
                fault("damage other than the frame's rectangles" + want, line);
            }
            // A commit of SDL's own (a new size acknowledged) follows no frame.
            expected.clear();
            damaged.clear();
        }
    }
    return run;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(WaylandShmPresenterOnSway, FramesFollowTheCompositorsReleasesAndDamageTheirRectangles) {
    SwaySession sway(1024, 768);
    if (!sway.available()) {
        if (sway.failure().find("not installed") != std::string::npos) GTEST_SKIP() << sway.failure();
        FAIL() << sway.failure();
    }
    sway.install(builtProgram("wayland_shm_presenter_probe"), "probe", true);
    SessionProcess probe =
        sway.start((sway.folder() / "probe").string(), {std::to_string(probeFrames)},
                   {{"SDL_VIDEODRIVER", "wayland"}, {"WAYLAND_DEBUG", "client"}}, "probe.log");
    const auto status = probe.waitFor(60s);
    const fs::path log = sway.folder() / "probe.log";
    ASSERT_TRUE(status) << "the probe did not end\n" << sway.logTail();
    ASSERT_EQ(*status, 0) << fileText(log).substr(0, 4000);
    const ProbeRun run = readProbeLog(log);
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.presents, probeFrames);
    EXPECT_EQ(run.attaches, probeFrames) << "a frame was not attached";
    EXPECT_GT(run.releases, 0) << "the compositor released no buffer: nothing was held to its releases";
    std::string faults;
    for (const std::string& fault : run.faults) faults += fault + "\n";
    EXPECT_EQ(faults, "");
}

}  // namespace
