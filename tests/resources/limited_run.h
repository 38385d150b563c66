#pragma once
// Runs a built program under one resource limit (as `ulimit -v` or `ulimit -n` would set it for
// it alone), with standard input from /dev/null, no descriptors of ours beyond the three
// standard ones, and its standard output and error captured apart. Many such runs go in parallel.

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct LimitedRun {
    std::string program;
    std::vector<std::string> arguments;
    std::filesystem::path directory;
    std::map<std::string, std::string> environment;  // added to (or replacing) ours
    std::vector<std::string> unset;                  // removed from ours
    int resource = RLIMIT_AS;
    rlim_t limit = RLIM_INFINITY;
    // As root, run as the user "nobody": root's processes are not held to a limit of processes
    // (RLIMIT_NPROC, which also bounds threads). The directory must be open to it.
    bool withoutRootsRights = false;
};

struct RunResult {
    bool finished = false;  // false: still running at the deadline, then killed
    bool signalled = false;
    int signal = 0;
    int status = 0;      // the exit status when it exited
    std::string output;  // standard output
    std::string errors;  // standard error
};

RunResult runLimited(const LimitedRun& run, std::chrono::milliseconds deadline);

// Runs every one of them, `atOnce` at a time; the results in the runs' order.
std::vector<RunResult> runAllLimited(const std::vector<LimitedRun>& runs, std::chrono::milliseconds deadline,
                                     unsigned atOnce = 6);
