#pragma once
// One run of the built intro that a test interrupts: started in a folder with standard input from
// /dev/null and standard output into a file there, and waited for through a pidfd, so that the
// test sees whether the intro ended by itself (and with which status) or was killed by a signal.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

struct RunEnding {
    bool exited = false;  // ended by itself, with `status`
    int status = 0;       // the exit status, or the number of the signal that killed it
};

class IntroRun {
public:
    IntroRun(const std::string& program, const std::filesystem::path& directory,
             const std::map<std::string, std::string>& environment, const std::vector<std::string>& unset);
    ~IntroRun();  // a run still going is killed
    IntroRun(const IntroRun&) = delete;
    IntroRun& operator=(const IntroRun&) = delete;

    void signal(int number) const;
    // How the run ended, or none when it was still running at the deadline.
    std::optional<RunEnding> waitFor(std::chrono::milliseconds deadline);
    // What it wrote on standard output.
    std::string output() const;

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::filesystem::path outputFile_;
    std::optional<RunEnding> ending_;
};
