#pragma once
// Runs the built zarizuda-capture in a temporary directory holding a copy of the intro's data
// files (in the folder "run") and a setting of 500, i.e. 100 stars and dots.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temporary_directory.h"

class CaptureRig {
public:
    // `program`: the capture tool's name in the build's bin directory.
    explicit CaptureRig(const std::string& program = "zarizuda-capture");

    // False (with the reason) when the binary or the data files are not there.
    bool ready() const { return missing_.empty(); }
    const std::string& missing() const { return missing_; }

    const std::filesystem::path& top() const { return temporary_.path(); }
    std::filesystem::path runDirectory() const { return temporary_ / "run"; }
    const std::filesystem::path& binary() const { return binary_; }

    // The tool started in top(), with --dir run before the given arguments.
    ChildResult capture(const std::vector<std::string>& arguments,
                        const ChildProcess::Options& options = {}) const;
    // The same with standard error sent to the captured standard output.
    ChildResult captureWithErrors(const std::vector<std::string>& arguments) const;

    // Every file below a folder, by path relative to it, with its bytes.
    static std::map<std::string, std::vector<std::uint8_t>> filesBelow(const std::filesystem::path& folder);

private:
    TemporaryDirectory temporary_;
    std::filesystem::path binary_;
    std::string missing_;
};
