/*
 * Reads input files up to a size limit and writes output files so that the target changes only in
 * the last step. Output goes to a temporary file in the target's directory, is closed, optionally
 * checked, and then moved to its final name; a failure before the move removes the temporary file
 * and leaves the target as it was. Input is read through an owned descriptor. System call failures
 * mostly become an AssetError that names the path and the reason.
 */
#include "output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "asset_error.h"

namespace {

std::string describe(const std::filesystem::path& path) { return path.string(); }

[[noreturn]] void failWithErrno(const std::string& what, const std::filesystem::path& path, int error) {
    const std::string reason = error != 0 ? std::strerror(error) : "unknown failure";
    throw AssetError(what + " " + describe(path) + ": " + reason);
}

// Files created here get the permissions a plain create would give them under the umask.
mode_t permissionsForNewFile() {
    // The mask can only be read by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

void writeAll(int descriptor, std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped; a
        // call interrupted by a signal is repeated.
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            failWithErrno("cannot write", path, errno);
        }
        written += static_cast<std::size_t>(count);
    }
}

[[noreturn]] void failToCreate(const std::filesystem::path& target, int error) {
    if (error == EEXIST)
        throw AssetError("output " + describe(target) + " exists; use --force to replace it");
    failWithErrno("cannot create", target, error);
}

// Owns the temporary file and its descriptor. The order is write once, then moveTo; if the object
// goes away before the move has succeeded, it deletes the file.
class TemporaryOutput {
public:
    explicit TemporaryOutput(const std::filesystem::path& target) {
        const auto directory = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
        // The same directory means the same file system, which rename and link both need.
        // "out.bin" becomes ".out.bin." and six characters that mkstemp fills in, writing them
        // into `name_` itself.
        name_ = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
        descriptor_ = ::mkstemp(name_.data());
        if (descriptor_ < 0) failWithErrno("cannot create a temporary file next to", target, errno);
    }
    ~TemporaryOutput() {
        if (descriptor_ >= 0) ::close(descriptor_);
        // After a successful move the temporary name is no longer ours to remove.
        if (!committed_) ::unlink(name_.c_str());
    }
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    void write(std::span<const std::uint8_t> bytes, const std::filesystem::path& target) {
        writeAll(descriptor_, bytes, target);
        // mkstemp makes the file accessible to its owner only, so the usual permissions are set
        // here.
        if (::fchmod(descriptor_, permissionsForNewFile()) != 0)
            failWithErrno("cannot set permissions of", target, errno);
        const int result = ::close(descriptor_);
        // Cleared before the result is looked at, so that the destructor does not close the
        // descriptor a second time when this throws.
        descriptor_ = -1;
        // Some file systems report a failed write only on close.
        if (result != 0) failWithErrno("cannot write", target, errno);
    }

    const std::string& name() const { return name_; }

    // rename(2) replaces whatever is there; renameat2 with RENAME_NOREPLACE fails instead, in
    // one step, so a file made since refuseExistingOutput looked is never replaced. Where the
    // file system cannot do that, link(2) is just as exclusive.
    void moveTo(const std::filesystem::path& target, bool replaceExisting) {
        if (replaceExisting) {
            if (::rename(name_.c_str(), target.c_str()) != 0) failWithErrno("cannot replace", target, errno);
        } else if (::renameat2(AT_FDCWD, name_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
            // EINVAL and ENOSYS mean that the exclusive rename is not available; any other error
            // is final. The link gives the file a second name, so the temporary one is dropped
            // afterwards.
            if (errno != EINVAL && errno != ENOSYS) failToCreate(target, errno);
            if (::link(name_.c_str(), target.c_str()) != 0) failToCreate(target, errno);
            ::unlink(name_.c_str());
        }
        committed_ = true;
    }

private:
    std::string name_;
    int descriptor_ = -1;
    bool committed_ = false;
};

}  // namespace

namespace {

// Owns one read descriptor. If opening fails the constructor throws and the destructor never runs,
// so the destructor needs no check.
class InputFile {
public:
    explicit InputFile(const std::filesystem::path& path) : path_(path) {
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor_ < 0) failWithErrno("cannot open", path, errno);
    }
    ~InputFile() { ::close(descriptor_); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    struct stat status() const {
        struct stat info {};
        if (::fstat(descriptor_, &info) != 0) failWithErrno("cannot read", path_, errno);
        // Opening a directory for reading succeeds, so it has to be refused here.
        if (S_ISDIR(info.st_mode)) throw AssetError("cannot read " + describe(path_) + ": it is a directory");
        return info;
    }
    // Up to `count` bytes, fewer where the file ends.
    std::vector<std::uint8_t> read(std::size_t count) {
        std::vector<std::uint8_t> bytes;
        constexpr std::size_t piece = 64 * 1024;
        while (bytes.size() < count) {
            const std::size_t before = bytes.size();
            // Grows by at most 64 KiB a time, so memory follows what the file really holds and not
            // a large `count`.
            bytes.resize(before + std::min(piece, count - before));
            const ssize_t got = ::read(descriptor_, bytes.data() + before, bytes.size() - before);
            if (got < 0 && errno == EINTR) {
                // Drops the piece just added, which holds no data, before trying again.
                bytes.resize(before);
                continue;
            }
            if (got < 0) failWithErrno("cannot read", path_, errno);
            bytes.resize(before + static_cast<std::size_t>(got));
            if (got == 0) break;
        }
        return bytes;
    }

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
};

[[noreturn]] void failAsTooLarge(const std::filesystem::path& path, const std::string& found,
                                 std::uintmax_t largest, const std::string& kind) {
    throw AssetError(describe(path) + " is " + found + " bytes; " + kind + " is at most " +
                     std::to_string(largest) + " bytes: give the right file");
}

}  // namespace

void refuseLargerThan(const std::filesystem::path& path, std::uintmax_t largest, const std::string& kind) {
    struct stat info {};
    // stat follows links, and only regular files have their size compared; for a pipe the size
    // says nothing about what will come.
    if (::stat(path.c_str(), &info) != 0) return;  // the reader tells why it cannot be read
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > largest)
        failAsTooLarge(path, std::to_string(info.st_size), largest, kind);
}

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path, std::uintmax_t largest,
                                        const std::string& kind) {
    InputFile file(path);
    const struct stat info = file.status();
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > largest)
        failAsTooLarge(path, std::to_string(info.st_size), largest, kind);
    // One byte more than allowed is asked for, so an excess shows even where the size was not
    // known or the file grew after the check. With a limit of 40000, getting 40001 bytes means too
    // large.
    std::vector<std::uint8_t> bytes = file.read(static_cast<std::size_t>(largest) + 1);
    if (bytes.size() > largest) failAsTooLarge(path, "more than " + std::to_string(largest), largest, kind);
    return bytes;
}

// Any failure to open or read gives an empty result, which the caller cannot tell from an empty
// file.
std::vector<std::uint8_t> readFileStart(const std::filesystem::path& path, std::size_t count) {
    try {
        InputFile file(path);
        // Called only for its refusal of directories; the status itself is not used.
        file.status();
        return file.read(count);
    } catch (const AssetError&) {
        return {};
    }
}

void refuseOutputOverInput(const std::filesystem::path& output, const std::filesystem::path& input) {
    struct stat outputInfo {};
    struct stat inputInfo {};
    // An output that does not exist yet cannot be the input, so a failed stat ends the check
    // quietly.
    if (::stat(output.c_str(), &outputInfo) != 0 || ::stat(input.c_str(), &inputInfo) != 0) return;
    // Device and inode identify the file itself, so another spelling of the path, a symbolic link
    // or a hard link is recognised too.
    if (outputInfo.st_dev == inputInfo.st_dev && outputInfo.st_ino == inputInfo.st_ino)
        throw AssetError("output " + describe(output) + " is the input " + describe(input) +
                         " itself; give the output another name");
}

void refuseExistingOutput(const std::filesystem::path& path, bool replaceExisting) {
    std::error_code error;
    // Does not follow links: a link counts as existing even when its target is gone. If the status
    // cannot be found out, the function returns and creating the file reports the trouble.
    const auto status = std::filesystem::symlink_status(path, error);
    if (!std::filesystem::exists(status)) return;
    // Checked before `replaceExisting`, because --force does not replace a directory either.
    if (std::filesystem::is_directory(status))
        throw AssetError("output " + describe(path) + " is a directory");
    if (!replaceExisting) throw AssetError("output " + describe(path) + " exists; use --force to replace it");
}

void writeOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     bool replaceExisting, const OutputCheck& check) {
    // Refuses early, before any work is done; moveTo decides again when the file gets its name.
    refuseExistingOutput(path, replaceExisting);
    TemporaryOutput temporary(path);
    temporary.write(bytes, path);
    // Sees the finished, closed file under its temporary name. If it throws, that file is deleted
    // and the target stays untouched.
    if (check) check(temporary.name());
    temporary.moveTo(path, replaceExisting);
}
