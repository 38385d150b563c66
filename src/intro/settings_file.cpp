#include "intro/settings_file.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "numeric/byte_order.h"
#include "numeric/error_stop.h"
#include "numeric/file_causes.h"
#include "numeric/file_descriptor.h"
#include "numeric/numeric_conventions.h"

namespace {

constexpr int settingRecord = 25;
constexpr int recordSize = 4;
constexpr off_t settingOffset = (settingRecord - 1) * recordSize;

std::string_view messageForErrno(int error) {
    return error == EMFILE || error == ENFILE ? errors::tooManyFiles : errors::pathFileAccess;
}

[[noreturn]] void stopForErrno(const std::string& fileName, int error) {
    stopWithError(messageForErrno(error), openFailureCause(fileName, error));
}

// The file is missing and could not be made: the folder is not the player's to write.
[[noreturn]] void stopForCreation(const std::string& fileName, int error) {
    if (error == EMFILE || error == ENFILE) stopForErrno(fileName, error);
    stopWithError(messageForErrno(error), missingAndNotCreatable(fileName));
}

// The file belongs to the game: it is opened for reading only, so nothing can ever change it.
// Only when it is missing is it created, empty, and never truncated. O_EXCL never follows a link,
// so a link that leads nowhere (its target's folder moved away, say) is neither followed nor
// created; it is refused.
int openSettings(const std::string& fileName) {
    const int fd = openWithoutWaiting(fileName.c_str(), O_RDONLY);
    if (fd >= 0) return fd;
    if (errno != ENOENT) stopForErrno(fileName, errno);
    const int created = openWithoutWaiting(fileName.c_str(), O_RDONLY | O_CREAT | O_EXCL, 0666);
    if (created >= 0) return created;
    if (errno != EEXIST) stopForCreation(fileName, errno);
    // The name is there after all: made meanwhile by someone else, or a dangling link. One more
    // look, and no more.
    const int again = openWithoutWaiting(fileName.c_str(), O_RDONLY);
    if (again >= 0) return again;
    if (errno == ENOENT)
        stopWithError(errors::pathFileAccess, {fileName, "is a link to a file that does not exist",
                                               "remove the link, or make the file it points to"});
    stopForErrno(fileName, errno);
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
std::array<unsigned char, recordSize> readRecord(const std::string& fileName, int fd) {
    std::array<unsigned char, recordSize> record{};
    std::size_t got = 0;
    while (got < record.size()) {
        const ssize_t n = retryInterrupted([&] {
            return ::pread(fd, record.data() + got, record.size() - got,
                           settingOffset + static_cast<off_t>(got));
        });
        if (n < 0) stopWithError(errors::pathFileAccess, {fileName, "could not be read", ""});
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return record;
}

}  // namespace

std::int16_t readSettings(const std::string& fileName) {
    const FileDescriptor file(openSettings(fileName));
    if (!isRegularFile(file.get()))
        stopWithError(errors::pathFileAccess, notAPlainFileCause(fileName, file.get()));
    if (lockedByAnotherProgram(file.get()))
        stopWithError(errors::permissionDenied,
                      {fileName, "another program is writing it", "let that program finish first"});

    const auto record = readRecord(fileName, file.get());
    const float value = byte_order::readLeFloat(record, 0);
    return withCause([&] { return roundToInt(value); },
                     [&](std::string_view) { return std::optional(unroundableSetting(fileName, value)); });
}

StopCause missingAndNotCreatable(const std::string& fileName) {
    return {fileName, "is missing and this user cannot create it",
            "ship one with the game: zarizuda-assets settings " + fileName + " 500"};
}

StopCause unroundableSetting(const std::string& fileName, float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return {fileName,
            std::string("record 25 holds ") + text + ", which the intro cannot round to a 16-bit integer",
            "write it with zarizuda-assets settings " + fileName + " VALUE, VALUE from -32768 to 32767"};
}
