#pragma once
// Runs a program as a child: its own directory, environment additions, standard input from
// /dev/null, standard output captured; waits with a deadline and can send it signals.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

class ChildProcess {
public:
    struct Options {
        std::filesystem::path directory = ".";
        std::map<std::string, std::string> environment{};  // added to (or replacing) ours
        std::vector<std::string> unset{};                  // removed from ours
        bool captureErrors = false;                        // standard error kept apart, not ours
    };

    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void signal(int number) const;
    // The exit status (128 + signal for a signal), or none when the deadline passed first.
    std::optional<int> waitFor(std::chrono::milliseconds deadline);
    // Everything the child wrote to standard output so far (after waitFor: all of it).
    std::string output();
    // What it wrote to standard error, when captured (after waitFor: all of it).
    std::string errors();

private:
    void drain(int timeoutMs);

    pid_t pid_ = -1;
    int outputFd_ = -1;
    int errorFd_ = -1;
    std::string output_;
    std::string errors_;
    std::optional<int> status_;
};

// Runs to the end (or kills after the deadline) and returns status and output.
struct ChildResult {
    std::optional<int> status;
    std::string output;
    std::string errors;  // only with Options::captureErrors
};
ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const ChildProcess::Options& options,
                     std::chrono::milliseconds deadline = std::chrono::seconds(60));

// Our environment with `unset` removed and `additions` added or replacing, as NAME=value texts.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& additions,
                                           const std::vector<std::string>& unset);
// Pointers to the texts and a null pointer after them, as execve takes them; valid while the
// texts are.
std::vector<char*> nullTerminatedPointers(std::vector<std::string>& texts);

// Root reads and writes every file whatever its mode, so a test of modes runs `body` in a forked
// child that has given root's rights up (user and group "nobody", no other groups) and returns
// the child's exit status: `body`'s result, 3 when no unprivileged user could be taken, 4 when
// the child could not be run. The files it reaches must be open to others.
int exitStatusWithoutRootsRights(const std::function<int()>& body);
