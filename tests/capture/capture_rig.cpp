/*
 * Builds a throwaway folder in which the capture tool can run, and starts the tool there. The
 * constructor fills the run folder and notes the first thing that is missing instead of failing,
 * so a test asks ready() before it captures. Both capture calls start in top(), which makes
 * relative output paths land beside the run folder. filesBelow takes snapshots that tests compare.
 */
#include "capture/capture_rig.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "support/built_files.h"
#include "support/png_reader.h"

namespace {

std::filesystem::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable has to be caught here, as a path cannot be made from a null pointer.
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

// Record 25 (bytes 96..99) holds the setting as a little-endian single-precision real.
std::vector<unsigned char> settingsFile(float value) {
    std::vector<unsigned char> bytes(100, 0);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Shifting puts the low byte first on any machine: 500 is 0x43FA0000 and is stored as 00 00 FA
    // 43.
    for (std::size_t i = 0; i < 4; ++i) bytes[96 + i] = static_cast<unsigned char>(bits >> (8 * i));
    return bytes;
}

}  // namespace

CaptureRig::CaptureRig(const std::string& program) {
    binary_ = builtProgram(program);
    const auto data = fromEnvironment("ZARIZUDA_DATA_DIR");
    std::filesystem::create_directory(runDirectory());
    if (!std::filesystem::exists(binary_)) missing_ = "no capture tool at " + binary_.string();
    for (const char* name : {"obli.fnt", "mermer.bsv"}) {
        std::error_code error;
        std::filesystem::copy_file(data / name, runDirectory() / name, error);
        // The first reason is kept, so a missing binary is reported before missing data.
        if (error && missing_.empty()) missing_ = "no " + (data / name).string();
    }
    temporary_.write("run/ruk.set", settingsFile(500.0f));
}

ChildResult CaptureRig::capture(const std::vector<std::string>& arguments,
                                const ChildProcess::Options& options) const {
    std::vector<std::string> all{"--dir", "run"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ChildProcess::Options inTop = options;
    inTop.directory = top();
    return runChild(binary_.string(), all, inTop);
}

ChildResult CaptureRig::captureWithErrors(const std::vector<std::string>& arguments) const {
    // The shell takes the binary as $0 and the rest as "$@", so words with blanks stay whole, and
    // exec makes the exit status the tool's own.
    std::vector<std::string> all{"-c", "exec \"$0\" \"$@\" 2>&1", binary_.string(), "--dir", "run"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ChildProcess::Options inTop;
    inTop.directory = top();
    return runChild("/bin/sh", all, inTop);
}

std::map<std::string, std::vector<std::uint8_t>> CaptureRig::filesBelow(const std::filesystem::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::error_code error;
    // With the error code a folder that does not exist gives an empty map.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = readBytes(entry.path());
    return files;
}
