#pragma once
// One run of a built program on a pseudo-terminal, as a person at a console starts it: standard
// input and output are the terminal, which is also its controlling terminal. The test reads what
// it shows, types keys, sends signals and compares the terminal's settings before and after.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <termios.h>

#include "support/watched_child.h"

using ConsoleEnding = ChildEnding;

class ConsoleRun {
public:
    ConsoleRun(const std::vector<std::string>& argv, const std::filesystem::path& directory,
               const std::map<std::string, std::string>& environment, const std::vector<std::string>& unset);
    ~ConsoleRun();  // a run still going is killed
    ConsoleRun(const ConsoleRun&) = delete;
    ConsoleRun& operator=(const ConsoleRun&) = delete;

    // Reads what the program shows until it contains `text`; false at the deadline.
    bool waitForText(const std::string& text, std::chrono::milliseconds deadline);
    // Reads whatever arrives within the time.
    void readFor(std::chrono::milliseconds time);
    void type(const std::string& keys) const;
    void signal(int number) const;
    std::optional<ConsoleEnding> waitFor(std::chrono::milliseconds deadline);
    const std::string& shown() const { return shown_; }
    pid_t pid() const { return child_.pid(); }
    // The terminal's settings now, every byte of them.
    std::vector<unsigned char> settings() const;
    // Puts settings read by settings() in force, as a shell does.
    void setSettings(const std::vector<unsigned char>& bytes) const;
    // Whether the program is stopped (by SIGSTOP, SIGTSTP) within the time.
    bool waitUntilStopped(std::chrono::milliseconds deadline) const;

private:
    bool readOnce(int timeoutMs);

    int master_ = -1;
    int slave_ = -1;
    WatchedChild child_;
    bool ended_ = false;
    std::string shown_;
};
