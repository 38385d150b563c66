/*
 * Replaces a file by writing a temporary one in the same folder and renaming it over the target.
 * TemporaryNeighbour owns the descriptor and the temporary name: create, writeAndClose, then
 * renameOverTarget. Until the rename succeeds the target keeps its old contents, and the
 * destructor removes the temporary file. writeReplacingFile does all the steps for bytes already
 * in memory.
 */
#include "replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "capture_error.h"

namespace {

// A name no other writer uses: ours by process id, and unique within the process by a counter.
// The file is created with O_EXCL and mode 0666, so the umask sets its permissions as for any
// new file, without further calls per frame.
int createExclusive(const std::filesystem::path& target, const std::string& suffix,
                    std::filesystem::path& name) {
    static unsigned long counter = 0;
    // The folder must be the target's own, because rename does not work across file systems. A
    // bare file name has no parent and uses ".".
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                         std::to_string(counter++) + suffix);
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try, with the next counter value; other
        // errors go back at once, with errno for the caller.
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

void failWithSystemError(const std::string& what, const std::filesystem::path& path, int error) {
    throw CaptureError("cannot " + what + " " + path.string() + ": " + std::strerror(error));
}

TemporaryNeighbour::TemporaryNeighbour(const std::filesystem::path& target, const std::string& suffix)
    : target_(target) {
    descriptor_ = createExclusive(target, suffix, path_);
    if (descriptor_ < 0) failWithSystemError("create a temporary file next to", target, errno);
}

TemporaryNeighbour::~TemporaryNeighbour() {
    if (descriptor_ >= 0) ::close(descriptor_);
    // After a successful rename path_ no longer names our file, so there is nothing to remove.
    if (!committed_) ::unlink(path_.c_str());
}

void TemporaryNeighbour::writeAndClose(std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor_, bytes.data() + written, bytes.size() - written);
        // An interrupted write has written nothing and is repeated from the same offset; a short
        // write moves the offset on by count.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) failWithSystemError("write", target_, errno);
        written += static_cast<std::size_t>(count);
    }
    const int result = ::close(descriptor_);
    // Cleared before the result is checked, so that the destructor does not close the same number
    // again when this throws.
    descriptor_ = -1;
    if (result != 0) failWithSystemError("write", target_, errno);
}

void TemporaryNeighbour::renameOverTarget() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    // rename swaps the name in one step, so a reader finds either the old file or the complete new
    // one.
    if (::rename(path_.c_str(), target_.c_str()) != 0) failWithSystemError("replace", target_, errno);
    committed_ = true;
}

void writeReplacingFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    TemporaryNeighbour temporary(target);
    temporary.writeAndClose(bytes);
    temporary.renameOverTarget();
}
