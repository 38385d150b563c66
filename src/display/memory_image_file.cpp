/*
 * Loads the data of a memory-image file into a caller's buffer, or stops the program with a
 * message and a cause. load opens the file, checks that it is a regular one, reads the 7-byte
 * header and then exactly the number of bytes the header gives. Both reads go through readUpTo,
 * which reports a short count and leaves its meaning to load. Failures after the open go through
 * fail, which closes the descriptor first.
 */
#include "display/memory_image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

#include "numeric/error_stop.h"
#include "numeric/file_causes.h"
#include "numeric/file_descriptor.h"

namespace {

// The parent of a relative or absolute name; "." when the name has no directory part.
bool parentDirectoryExists(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    // A bare name lies in the current directory, which is taken to exist.
    if (slash == std::string::npos) return true;
    // For "/a.bsv" the slash is at 0 and substr would give an empty name, so the root is named
    // outright; "pics/a.bsv" gives "pics".
    const std::string parent = slash == 0 ? "/" : fileName.substr(0, slash);
    struct stat info {};
    return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ENOENT is reported both for a missing file and for a missing folder on the way to it, so the
// parent is looked up to tell them apart.
std::string_view openFailureMessage(int error, const std::string& fileName) {
    switch (error) {
        case ENOENT: return parentDirectoryExists(fileName) ? errors::fileNotFound : errors::pathNotFound;
        case ENOTDIR: return errors::pathNotFound;
        case EMFILE:
        case ENFILE: return errors::tooManyFiles;
        default: return errors::pathFileAccess;
    }
}

StopCause openFailure(int error, const std::string& fileName) {
    if (error == ENOENT && !parentDirectoryExists(fileName))
        return {fileName, "its folder does not exist", ""};
    // Opening follows a link but lstat does not: when the open finds nothing and lstat still finds
    // a link, its target is what is missing.
    struct stat link {};
    if (error == ENOENT && ::lstat(fileName.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return {fileName, "is a link to a file that does not exist",
                "remove the link, or make the file it points to"};
    return openFailureCause(fileName, error);
}

// The file is closed before the program stops, as the report comes after the close.
[[noreturn]] void fail(FileDescriptor& file, std::string_view message, StopCause cause,
                       std::source_location where) {
    file.close();
    stopWithError(message, std::move(cause), where);
}

// A refusal of the content: "Bad file mode".
[[noreturn]] void fail(FileDescriptor& file, const std::string& fileName, std::string problem,
                       std::source_location where) {
    fail(file, errors::badFileMode, contentCause(fileName, std::move(problem)), where);
}

StopCause readFailure(const std::string& fileName) { return {fileName, "could not be read to its end", ""}; }

// Reads until count bytes are in or the file ends; the number read. A read error stops the
// program.
std::size_t readUpTo(FileDescriptor& file, const std::string& fileName, std::uint8_t* into, std::size_t count,
                     std::source_location where) {
    std::size_t total = 0;
    while (total < count) {
        const ssize_t got = retryInterrupted([&] { return ::read(file.get(), into + total, count - total); });
        if (got < 0) fail(file, errors::pathFileAccess, readFailure(fileName), where);
        // A read of 0 bytes is the end of the file; the caller sees it as a total below count.
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

}  // namespace

void MemoryImageFile::load(const std::string& fileName, std::span<std::uint8_t> destination,
                           std::source_location where) {
    FileDescriptor file(openWithoutWaiting(fileName.c_str(), O_RDONLY));
    if (file.get() < 0) {
        // Saved at once, because the stat calls made while the cause is worked out can overwrite
        // errno.
        const int error = errno;
        stopWithError(openFailureMessage(error, fileName), openFailure(error, fileName), where);
    }
    if (!isRegularFile(file.get()))
        fail(file, errors::pathFileAccess, notAPlainFileCause(fileName, file.get()), where);

    std::array<std::uint8_t, headerSize> header{};
    const std::size_t headerRead = readUpTo(file, fileName, header.data(), header.size(), where);
    if (headerRead == 0) fail(file, fileName, "is empty", where);
    // Tested before the header's length, so a short file of another kind is refused for its first
    // byte.
    if (header[0] != identifier)
        fail(file, fileName, "is not a memory-image file (its first byte is not FD hex)", where);
    if (headerRead < header.size()) fail(file, fileName, "ends inside its 7-byte header", where);
    // Bytes 1..4 are the segment and offset the data was saved from; the data goes to the
    // caller's buffer whatever they say.
    const std::size_t length = static_cast<std::size_t>(header[5] | (header[6] << 8));
    // Tested before the data is read, so a refusal here leaves destination untouched. Length bytes
    // 40h, 9Ch give 9C40h = 40000, which just fits a 40000-byte buffer.
    if (length > destination.size())
        fail(file, fileName,
             formatted("says it holds %zu bytes, more than the %zu the intro reads it into", length,
                       destination.size()),
             where);
    // Bytes past the stated length are never read. When the file ends early, destination already
    // holds the bytes that did arrive.
    if (const std::size_t got = readUpTo(file, fileName, destination.data(), length, where); got < length)
        fail(file, fileName,
             formatted("ends before the %zu bytes its header says it holds, after %zu", length, got), where);
}
