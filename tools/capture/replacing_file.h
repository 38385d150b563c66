#pragma once
// Output files appear whole or not at all: the bytes go to a temporary name in the same folder,
// which is then renamed over the target.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// Writes the file through a temporary name; throws CaptureError on any fault.
void writeReplacingFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// A temporary file next to `target`, removed again unless committed by renaming over the target.
class TemporaryNeighbour {
public:
    // suffix: the ending the temporary name keeps (some programs pick a format by it).
    explicit TemporaryNeighbour(const std::filesystem::path& target, const std::string& suffix = "");
    ~TemporaryNeighbour();
    TemporaryNeighbour(const TemporaryNeighbour&) = delete;
    TemporaryNeighbour& operator=(const TemporaryNeighbour&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes all bytes and closes the file.
    void writeAndClose(std::span<const std::uint8_t> bytes);
    void renameOverTarget();

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    int descriptor_ = -1;
    bool committed_ = false;
};

// "cannot <what> <path>: <strerror(error)>" as a CaptureError.
[[noreturn]] void failWithSystemError(const std::string& what, const std::filesystem::path& path, int error);
