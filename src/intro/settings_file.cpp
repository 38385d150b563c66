#include "intro/settings_file.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "numeric/byte_order.h"
#include "numeric/error_stop.h"
#include "numeric/file_descriptor.h"
#include "numeric/numeric_conventions.h"

namespace {

constexpr int settingRecord = 25;
constexpr int recordSize = 4;
constexpr off_t settingOffset = (settingRecord - 1) * recordSize;

[[noreturn]] void stopForErrno(int error, const std::string& file, bool creating = false) {
    if (error == EMFILE || error == ENFILE) stopWithError(errors::tooManyFiles);
    stopWithError(errors::pathFileAccess, settingsOpenCause(file, error, creating));
}

// The file belongs to the game: it is opened for reading only, so nothing can ever change it.
// Only when it is missing is it created, empty, and never truncated. O_EXCL never follows a link,
// so a link that leads nowhere (its target's folder moved away, say) is neither followed nor
// created; it is refused.
int openSettings(const std::string& fileName) {
    const int fd = openWithoutWaiting(fileName.c_str(), O_RDONLY);
    if (fd >= 0) return fd;
    if (errno != ENOENT) stopForErrno(errno, fileName);
    const int created = openWithoutWaiting(fileName.c_str(), O_RDONLY | O_CREAT | O_EXCL, 0666);
    if (created >= 0) return created;
    if (errno != EEXIST) stopForErrno(errno, fileName, true);
    // The name is there after all: made meanwhile by someone else, or a dangling link. One more
    // look, and no more.
    const int again = openWithoutWaiting(fileName.c_str(), O_RDONLY);
    if (again >= 0) return again;
    stopForErrno(errno, fileName);
}

// Another program that holds a write lock on the file is writing it.
bool lockedByAnotherProgram(int fd) {
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return true;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    ::flock(fd, LOCK_UN);
    return false;
}

// The four bytes of the record; those past the end of the file read as 0.
std::array<unsigned char, recordSize> readRecord(int fd, const std::string& file) {
    std::array<unsigned char, recordSize> record{};
    std::size_t got = 0;
    while (got < record.size()) {
        const ssize_t n = retryInterrupted([&] {
            return ::pread(fd, record.data() + got, record.size() - got,
                           settingOffset + static_cast<off_t>(got));
        });
        if (n < 0) stopForErrno(errno, file);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return record;
}

}  // namespace

std::int16_t readSettings(const std::string& fileName) {
    const FileDescriptor file(openSettings(fileName));
    if (!isRegularFile(file.get())) stopWithError(errors::pathFileAccess, notAFile(fileName, file.get()));
    if (lockedByAnotherProgram(file.get())) stopWithError(errors::permissionDenied, lockedSettings(fileName));

    const float value = byte_order::readLeFloat(readRecord(file.get(), fileName), 0);
    return withCause([&] { return roundToInt(value); }, unroundableSetting(fileName, value));
}

StopCause settingsOpenCause(const std::string& fileName, int error, bool creating) {
    if (creating) return missingAndNotCreatable(fileName);
    // Missing on the second look, after the create found the name taken: a link that leads nowhere.
    if (error == ENOENT)
        return {fileName, "is a link to a file that does not exist",
                "remove the link, or make the file it points to"};
    return openFailureCause(fileName, error);
}

StopCause lockedSettings(const std::string& fileName) {
    return {fileName, "another program is writing it", "let that program finish first"};
}

StopCause missingAndNotCreatable(const std::string& fileName) {
    return {fileName, "is missing and this user cannot create it",
            "ship one with the game: zarizuda-assets settings " + fileName + " 500"};
}

StopCause unroundableSetting(const std::string& fileName, float value) {
    return {fileName,
            "record 25 holds " + shortNumber(value) + ", which the intro cannot round to a 16-bit integer",
            "write it with zarizuda-assets settings " + fileName + " VALUE, VALUE from -32768 to 32767"};
}

std::int16_t objectCountOf(std::int16_t setting) { return roundToInt(static_cast<float>(setting) / 5.0f); }
