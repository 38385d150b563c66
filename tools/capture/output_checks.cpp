/*
 * Checks, before a run starts, that the chosen outputs may be written, and puts path errors into
 * words. The sound and video paths are each compared with the run files and then tested for being
 * a regular file; the frames folder is judged entry by entry. The first conflict is thrown as
 * UsageError, while a path the system cannot resolve leaves as filesystem_error, which main.cpp
 * words through pathProblem. The checks only read the file system.
 */
#include "output_checks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "frame_files.h"
#include "output_writer.h"

namespace fs = std::filesystem;

namespace {

// What the path names, through links; false when there is nothing there yet (or it cannot be
// reached, which the writer then reports).
bool statusOf(const fs::path& path, struct stat& info) {
    if (::stat(path.c_str(), &info) == 0) return true;
    // Creating the file would not cure these two, so they are thrown with the path. Other
    // failures, such as ENOENT, count as nothing there.
    if (errno == ELOOP || errno == ENAMETOOLONG)
        throw fs::filesystem_error("stat", path, std::error_code(errno, std::system_category()));
    return false;
}

// Compares in two ways: resolved names also match a run file that does not exist yet, and device
// with inode number finds a hard link under another name.
void refuseOverRunFiles(const fs::path& output, const fs::path& directory) {
    struct stat outputInfo {};
    // outputInfo stays zeroed when this is false, so the inode comparison below depends on it.
    const bool outputExists = statusOf(output, outputInfo);
    for (const char* name : runFiles) {
        const fs::path runFile = directory / name;
        struct stat runInfo {};
        const bool same = fs::weakly_canonical(output) == fs::weakly_canonical(runFile) ||
                          (outputExists && statusOf(runFile, runInfo) &&
                           runInfo.st_dev == outputInfo.st_dev && runInfo.st_ino == outputInfo.st_ino);
        if (same) throw UsageError("an output must not replace " + fs::weakly_canonical(runFile).string());
    }
}

// A path with nothing there passes. Since stat follows links, a link to a regular file passes and
// a link to a device is refused.
void refuseAllButAFile(const char* option, const fs::path& output) {
    struct stat info {};
    if (statusOf(output, info) && !S_ISREG(info.st_mode))
        throw UsageError(std::string(option) + " " + output.string() + " is " + fileKind(info.st_mode) +
                         ": give the name of a file to write");
}

// This run's sound or video, written into the frames' folder as the README's example does.
bool isThisRunsOutput(const fs::path& file, const CaptureOptions& options) {
    // Options that were not given are skipped. Resolved names are compared, so two spellings of
    // one path match.
    for (const auto& output : {options.audioFile, options.videoFile})
        if (output && fs::weakly_canonical(*output) == fs::weakly_canonical(file)) return true;
    return false;
}

// A folder the tool made, or that holds only its outputs (of an earlier run).
void refuseAllButAFramesFolder(const fs::path& folder, const CaptureOptions& options) {
    struct stat info {};
    // A folder that does not exist yet passes, as does an empty one, for which the loop below has
    // no entries.
    if (!statusOf(folder, info)) return;
    if (!S_ISDIR(info.st_mode))
        throw UsageError("--frames " + folder.string() + " is " + fileKind(info.st_mode) + ": give a folder");
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const bool own = FrameFiles::isFrameName(name) || isThisRunsOutput(entry.path(), options);
        // is_regular_file follows links, so a link has to be asked for separately: one named like
        // a frame is still refused.
        if (!entry.is_regular_file() || entry.is_symlink() || !own)
            throw UsageError("--frames " + folder.string() + " holds " + name +
                             ", which is not a frame: give a new folder, or one of frames only");
    }
}

}  // namespace

void refuseForeignOutputs(const CaptureOptions& options) {
    // Resolved against the current folder, so this has to run before main.cpp changes to --dir.
    const auto directory = fs::absolute(options.directory);
    if (options.audioFile) {
        refuseOverRunFiles(*options.audioFile, directory);
        refuseAllButAFile("--audio", *options.audioFile);
    }
    if (options.videoFile) {
        refuseOverRunFiles(*options.videoFile, directory);
        refuseAllButAFile("--video", *options.videoFile);
    }
    if (options.framesDirectory) refuseAllButAFramesFolder(*options.framesDirectory, options);
}

std::string pathProblem(const fs::path& path, std::error_code error) {
    const std::string named = path.empty() ? "the working folder's path" : "the path " + path.string();
    // Comparing with std::errc goes by the meaning of the code, so system-category codes from
    // statusOf match too.
    if (error == std::errc::filename_too_long) return named + " is too long: give a shorter one";
    if (error == std::errc::too_many_symbolic_link_levels)
        return named + " has a link that loops: give it without the loop";
    if (error == std::errc::no_such_file_or_directory)
        return "no such folder for " + path.string() + ": make it, or give another";
    if (error == std::errc::not_a_directory)
        return named + " goes through something that is not a folder: give a folder";
    return "cannot use " + (path.empty() ? std::string("the working folder") : path.string()) + ": " +
           error.message();
}
