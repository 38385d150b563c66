#pragma once
// The table of damaged files in the user's folder, and the ways of running the built intro on
// one: shared by the runs that pin each case's report and the check that must agree with them.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/intro_folder.h"
#include "support/xvfb_server.h"

// ---- The cases ------------------------------------------------------------------------------

enum class Runner {
    DummyDisplay,  // the intro on SDL's dummy drivers: no keys, so it never leaves the star scene
    Capture,       // the capture tool: the same intro on virtual time, keys at ticks 2 and 4
    XServer,       // the intro in a private X server, with a key for each scene
    VirtualTime,   // the intro's sequence and hand-off on virtual time (zarizuda-virtual-time)
};

using Preparation = std::function<void(const IntroFolder&)>;

struct BadInput {
    const char* name;
    Runner runner;
    Preparation prepare;
    const char* message;            // the report's message; nullptr: no error stop, the game is handed over
    const char* problem = nullptr;  // how the line on standard error that names the file begins
    bool unprivileged = false;      // an unreadable file: run without root's rights, which read anything
};

// GoogleTest names a case by this instead of dumping its bytes.
void PrintTo(const BadInput& c, std::ostream* out);

std::vector<BadInput> fontCases();
std::vector<BadInput> settingsCases();
// Files that end before record 25 read as 0: no stars and no dots, and the intro goes on.
std::vector<BadInput> zeroSettingCases();
std::vector<BadInput> pictureCases();
std::vector<BadInput> gameCases();

struct Command {
    std::string program;
    std::vector<std::string> arguments;
};
// As root, the run is made as the unprivileged user "nobody" (the folder is opened up for it).
Command withoutRootsRights(const IntroFolder& folder, Command command);

// Each runs a program of `programs` (the built ones when empty) in the folder, standard error
// kept apart.
ChildResult runOnDummyDisplay(const IntroFolder& folder, bool unprivileged, const std::string& programs = {});
ChildResult runInCapture(const IntroFolder& folder, bool unprivileged, const std::string& programs = {});
ChildResult runInXServer(const IntroFolder& folder, const XvfbServer& x, bool unprivileged = false,
                         const std::string& programs = {});
ChildResult runOnVirtualTime(const IntroFolder& folder, bool unprivileged, const std::string& programs = {});
