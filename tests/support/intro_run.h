#pragma once
// One run of the built intro that a test interrupts: started in a folder with standard input from
// /dev/null and standard output and error into files there, and waited for through a pidfd, so that the
// test sees whether the intro ended by itself (and with which status) or was killed by a signal.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/watched_child.h"

using RunEnding = ChildEnding;

// What a launcher may hand the intro besides: its own standard error, signals set to be ignored.
struct Launch {
    int standardError = -1;  // -1: the test's own
    std::vector<int> ignoredSignals{};
};

class IntroRun {
public:
    IntroRun(const std::string& program, const std::filesystem::path& directory,
             const std::map<std::string, std::string>& environment, const std::vector<std::string>& unset,
             const Launch& launch = {});
    IntroRun(const IntroRun&) = delete;
    IntroRun& operator=(const IntroRun&) = delete;

    void signal(int number) const;
    // How the run ended, or none when it was still running at the deadline.
    std::optional<RunEnding> waitFor(std::chrono::milliseconds deadline);
    // What it wrote on standard output, and on standard error.
    std::string output() const;
    std::string errors() const;

private:
    std::filesystem::path outputFile_;
    std::filesystem::path errorFile_;
    WatchedChild child_;  // a run still going is killed
};
