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

// Closes the descriptor on every way out, the error stop included.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }

    // Reads until count bytes are in or the file ends; the number read. A read error (such as a
    // directory opened in place of the file) stops the program.
    std::size_t readUpTo(std::uint8_t* into, std::size_t count) {
        std::size_t total = 0;
        while (total < count) {
            const ssize_t got = ::read(descriptor_, into + total, count - total);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) fail(errors::pathFileAccess);
            if (got == 0) break;
            total += static_cast<std::size_t>(got);
        }
        return total;
    }

    // The file is closed before the program stops, as the report comes after the close.
    [[noreturn]] void fail(std::string_view message) {
        ::close(descriptor_);
        descriptor_ = -1;
        stopWithError(message);
    }

private:
    int descriptor_;
};

}  // namespace

void MemoryImageFile::load(const std::string& fileName, std::span<std::uint8_t> destination) {
    const int descriptor = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) stopWithError(openFailureMessage(errno, fileName));
    OpenFile file(descriptor);

    std::array<std::uint8_t, headerSize> header{};
    if (file.readUpTo(header.data(), header.size()) < header.size() || header[0] != identifier)
        file.fail(errors::badFileMode);
    // Bytes 1..4 are the segment and offset the data was saved from; the data goes to the
    // caller's buffer whatever they say.
    const std::size_t length = static_cast<std::size_t>(header[5] | (header[6] << 8));
    if (length > destination.size()) file.fail(errors::badFileMode);
    if (file.readUpTo(destination.data(), length) < length) file.fail(errors::badFileMode);
}
