#include "replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "capture_error.h"

namespace {

// What a plain create would give under the umask; mkstemp alone gives 0600.
mode_t permissionsForNewFile() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

void failWithSystemError(const std::string& what, const std::filesystem::path& path, int error) {
    throw CaptureError("cannot " + what + " " + path.string() + ": " + std::strerror(error));
}

TemporaryNeighbour::TemporaryNeighbour(const std::filesystem::path& target, const std::string& suffix)
    : target_(target) {
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string name = (folder / ("." + target.filename().string() + ".XXXXXX" + suffix)).string();
    descriptor_ = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (descriptor_ < 0) failWithSystemError("create a temporary file next to", target, errno);
    path_ = name;
    if (::fchmod(descriptor_, permissionsForNewFile()) != 0) failWithSystemError("set permissions of", path_, errno);
}

TemporaryNeighbour::~TemporaryNeighbour() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!committed_) ::unlink(path_.c_str());
}

void TemporaryNeighbour::writeAndClose(std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor_, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) failWithSystemError("write", target_, errno);
        written += static_cast<std::size_t>(count);
    }
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    if (result != 0) failWithSystemError("write", target_, errno);
}

void TemporaryNeighbour::renameOverTarget() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (::rename(path_.c_str(), target_.c_str()) != 0) failWithSystemError("replace", target_, errno);
    committed_ = true;
}

void writeReplacingFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    TemporaryNeighbour temporary(target);
    temporary.writeAndClose(bytes);
    temporary.renameOverTarget();
}
