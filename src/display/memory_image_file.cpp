#include "display/memory_image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "numeric/error_stop.h"
#include "numeric/file_descriptor.h"

namespace {

// The parent of a relative or absolute name; "." when the name has no directory part.
bool parentDirectoryExists(const std::string& fileName) {
    std::filesystem::path parent = std::filesystem::path(fileName).parent_path();
    if (parent.empty()) return true;
    struct stat info {};
    return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string_view openFailureMessage(int error, const std::string& fileName) {
    switch (error) {
        case ENOENT: return parentDirectoryExists(fileName) ? errors::fileNotFound : errors::pathNotFound;
        case ENOTDIR: return errors::pathNotFound;
        case EMFILE:
        case ENFILE: return errors::tooManyFiles;
        default: return errors::pathFileAccess;
    }
}

// The file is closed before the program stops, as the report comes after the close.
[[noreturn]] void fail(FileDescriptor& file, std::string_view message, std::source_location where) {
    file.close();
    stopWithError(message, where);
}

// Reads until count bytes are in or the file ends; the number read. A read error stops the
// program.
std::size_t readUpTo(FileDescriptor& file, std::uint8_t* into, std::size_t count,
                     std::source_location where) {
    std::size_t total = 0;
    while (total < count) {
        const ssize_t got = retryInterrupted([&] { return ::read(file.get(), into + total, count - total); });
        if (got < 0) fail(file, errors::pathFileAccess, where);
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

}  // namespace

void MemoryImageFile::load(const std::string& fileName, std::span<std::uint8_t> destination,
                           std::source_location where) {
    FileDescriptor file(openWithoutWaiting(fileName.c_str(), O_RDONLY));
    if (file.get() < 0) stopWithError(openFailureMessage(errno, fileName), where);
    if (!isRegularFile(file.get())) fail(file, errors::pathFileAccess, where);

    std::array<std::uint8_t, headerSize> header{};
    if (readUpTo(file, header.data(), header.size(), where) < header.size() || header[0] != identifier)
        fail(file, errors::badFileMode, where);
    // Bytes 1..4 are the segment and offset the data was saved from; the data goes to the
    // caller's buffer whatever they say.
    const std::size_t length = static_cast<std::size_t>(header[5] | (header[6] << 8));
    if (length > destination.size()) fail(file, errors::badFileMode, where);
    if (readUpTo(file, destination.data(), length, where) < length) fail(file, errors::badFileMode, where);
}
