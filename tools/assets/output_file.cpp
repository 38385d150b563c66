/*
 * Reads inputs under a size limit and refuses what cannot be a proper source. The readers open the
 * path through InputFile, check its kind with status() and then collect bytes with read(), in that
 * order. Failures leave as an AssetError naming the path, except in readFileStart, which turns
 * them into an empty result. The two refusals that work on paths alone look at them with stat and
 * open nothing.
 */
#include "output_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "asset_error.h"
#include "numeric/file_causes.h"
#include "numeric/file_descriptor.h"

namespace {

std::string describe(const std::filesystem::path& path) { return path.string(); }

[[noreturn]] void failWithErrno(const std::string& what, const std::filesystem::path& path, int error) {
    const std::string reason = error != 0 ? std::strerror(error) : "unknown failure";
    throw AssetError(what + " " + describe(path) + ": " + reason);
}

// A pipe a shell made (`<(...)`, /dev/stdin) lives on the kernel's pipe file system; a named one
// on the file system of its folder, where nobody may ever come to write into it.
bool isNamedPipe(int descriptor, const struct stat& info) {
    struct statfs system {};
    // If fstatfs fails, the pipe is not counted as a named one and is read like a shell's.
    return S_ISFIFO(info.st_mode) && ::fstatfs(descriptor, &system) == 0 && system.f_type != PIPEFS_MAGIC;
}

// Owns one descriptor from opening to destruction. Copying is deleted because two objects would
// close the same descriptor. If opening fails, the constructor throws and the destructor does not
// run, so there is nothing to close.
class InputFile {
public:
    // Opened without waiting for a writer: a named pipe is refused at once, not read.
    explicit InputFile(const std::filesystem::path& path) : path_(path) {
        descriptor_ = openWithoutWaiting(path.c_str(), O_RDONLY);
        if (descriptor_ < 0) failWithErrno("cannot open", path, errno);
    }
    ~InputFile() { ::close(descriptor_); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Must be called before read(): besides refusing directories and named pipes, it clears
    // O_NONBLOCK. With the flag still set, reading a shell's pipe that has no data yet would fail
    // with EAGAIN instead of waiting for its writer.
    struct stat status() const {
        struct stat info {};
        if (::fstat(descriptor_, &info) != 0) failWithErrno("cannot read", path_, errno);
        if (S_ISDIR(info.st_mode)) throw AssetError("cannot read " + describe(path_) + ": it is a directory");
        if (isNamedPipe(descriptor_, info))
            throw AssetError(describe(path_) + ": " + notAPlainFileProblem(info.st_mode) +
                             "; put the file itself there");
        // What is left (a file, a shell's pipe, a device) is read as it comes.
        ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK);
        return info;
    }
    // Up to `count` bytes, fewer where the file ends.
    std::vector<std::uint8_t> read(std::size_t count) {
        std::vector<std::uint8_t> bytes;
        // Growing by pieces means a small file does not cost a buffer of the full limit. For a
        // count of 100000 the first request is 65536 bytes and, if that is filled, the second
        // 34464.
        constexpr std::size_t piece = 64 * 1024;
        while (bytes.size() < count) {
            const std::size_t before = bytes.size();
            bytes.resize(before + std::min(piece, count - before));
            const ssize_t got = ::read(descriptor_, bytes.data() + before, bytes.size() - before);
            // A signal interrupted the call before any byte came: drop the unfilled room and ask
            // again.
            if (got < 0 && errno == EINTR) {
                bytes.resize(before);
                continue;
            }
            if (got < 0) failWithErrno("cannot read", path_, errno);
            // Keep only what arrived. A pipe may hand over less than was asked for, so a short
            // read does not end the loop; only a read of 0 bytes does.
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
    if (::stat(path.c_str(), &info) != 0) return;  // the reader tells why it cannot be read
    // Only a regular file has a size that can be judged up front; pipes and devices pass here and
    // are measured while they are read.
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > largest)
        failAsTooLarge(path, std::to_string(info.st_size), largest, kind);
}

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path, std::uintmax_t largest,
                                        const std::string& kind) {
    InputFile file(path);
    const struct stat info = file.status();
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > largest)
        failAsTooLarge(path, std::to_string(info.st_size), largest, kind);
    // One byte beyond the limit is requested so that an input of exactly `largest` bytes can be
    // told from a longer one. With a limit of 65543, receiving 65544 bytes means too large. This
    // also catches a file that grew after status().
    std::vector<std::uint8_t> bytes = file.read(static_cast<std::size_t>(largest) + 1);
    if (bytes.size() > largest) failAsTooLarge(path, "more than " + std::to_string(largest), largest, kind);
    return bytes;
}

std::vector<std::uint8_t> readTextSource(const std::filesystem::path& path, std::uintmax_t largest,
                                         const std::string& kind) {
    std::vector<std::uint8_t> bytes = readWholeFile(path, largest, kind);
    constexpr std::uint8_t byteOrderMark[] = {0xEF, 0xBB, 0xBF};
    // The length test comes first because std::equal would otherwise read past the end of a
    // shorter text.
    if (bytes.size() >= 3 && std::equal(std::begin(byteOrderMark), std::end(byteOrderMark), bytes.begin()))
        bytes.erase(bytes.begin(), bytes.begin() + 3);
    return bytes;
}

std::vector<std::uint8_t> readFileStart(const std::filesystem::path& path, std::size_t count) {
    try {
        InputFile file(path);
        file.status();
        return file.read(count);
    } catch (const AssetError&) {
        // Only refusals become an empty result; running out of memory still reaches the caller.
        return {};
    }
}

void refuseOutputOverInput(const std::filesystem::path& output, const std::filesystem::path& input) {
    struct stat outputInfo {};
    struct stat inputInfo {};
    // An output that does not exist yet cannot be the input, and an input that cannot be looked at
    // is left to its reader. As stat follows symbolic links, the comparison below sees through
    // them as well as through hard links.
    if (::stat(output.c_str(), &outputInfo) != 0 || ::stat(input.c_str(), &inputInfo) != 0) return;
    if (outputInfo.st_dev == inputInfo.st_dev && outputInfo.st_ino == inputInfo.st_ino)
        throw AssetError("output " + describe(output) + " is the input " + describe(input) +
                         " itself; give the output another name");
}
