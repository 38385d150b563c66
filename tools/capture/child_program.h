#pragma once
// Starting a helper program (ffmpeg) without a shell: its arguments go through unchanged, its
// standard output is sent to our standard error so that nothing it says mixes with the intro's
// own lines on standard output.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// The first executable `name` in the folders of $PATH, or none.
std::optional<std::filesystem::path> findOnPath(const std::string& name);

class ChildProgram {
public:
    // inputFd: the child's standard input; -1 for /dev/null. Throws CaptureError when it cannot start.
    ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 int inputFd = -1);
    // A child still running is stopped.
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Waits for the end; the exit status, or 128 + the signal that ended it.
    int wait();

private:
    pid_t pid_ = -1;
    int heldPlace_ = -1;  // stopped by a signal that ends the tool
};
