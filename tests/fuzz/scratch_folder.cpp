/*
 * Gives the fuzz targets one temporary folder per process, created by the first write or read and
 * removed at normal exit. Both go through folder(), which picks the base directory once. Failing
 * to create the folder or to write a file aborts the process, while a file that cannot be opened
 * for reading yields an empty string.
 */
#include "scratch_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

// tmpfs keeps the write and read of every input off the disk.
std::string baseDirectory() {
    if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
}

void removeFolder();

const std::string& folder() {
    static const std::string path = [] {
        std::string pattern = baseDirectory() + "/zarizuda-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    // Registered after path is built because exit runs handlers and static destructors in reverse
    // order, so removeFolder still finds path alive.
    static const bool removalRegistered = std::atexit(removeFolder) == 0;
    (void)removalRegistered;
    return path;
}

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder(), ignored);
}

}  // namespace

std::string ScratchFolder::write(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = folder() + "/" + name;
    // O_TRUNC drops the previous input of the same name, so a shorter one keeps no old tail.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    std::size_t written = 0;
    while (written < size) {
        // A write may take fewer bytes than asked, so each pass continues after those already
        // written.
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::perror(path.c_str());
            std::abort();
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return path;
}

std::string ScratchFolder::read(const std::string& name) {
    const std::string path = folder() + "/" + name;
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}
