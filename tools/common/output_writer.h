#pragma once
// Writing an output so that it appears whole or not at all: the bytes go to a temporary file in
// the output's own folder, which takes the output's name only once it is complete. The temporary
// file is removed on every other way out: an error, a full disk, a file-size limit, a signal.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

class TemporaryOutput {
public:
    // suffix: the ending the temporary name keeps (ffmpeg picks a format by it). Throws ToolError.
    explicit TemporaryOutput(const std::filesystem::path& target, const std::string& suffix = "");
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void write(std::span<const std::uint8_t> bytes);
    // Closes the file, reporting what the last writes could not store.
    void close();
    // The temporary file takes the target's name. Without replaceExisting a file there is kept
    // and the output refused, in one step, so a file made since the first look is never replaced.
    void commit(bool replaceExisting = true);

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    int descriptor_ = -1;
    int heldPlace_ = -1;
    bool committed_ = false;
};

// Looks at the finished temporary file before it takes the output's name; throws to refuse it.
using OutputCheck = std::function<void(const std::filesystem::path& temporary)>;

// The bytes written whole under the path, after refuseExistingOutput.
void writeOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     bool replaceExisting, const OutputCheck& check = {});

// Refuses, before any work is done, an output that is there and not a regular file (through
// links: a device, a pipe, a socket, a folder), and a regular one unless replacing is allowed.
void refuseExistingOutput(const std::filesystem::path& path, bool replaceExisting);

// What a file of this mode is when it is not a regular file: "a folder", "a pipe" ...
std::string fileKind(mode_t mode);

// "cannot <what> <path>: <why>", as a ToolError; a full disk and a file-size limit in their words.
[[noreturn]] void failWithSystemError(const std::string& what, const std::filesystem::path& path, int error);
