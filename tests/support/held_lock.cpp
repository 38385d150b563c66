/*
 * Forks a process that takes the lock and keeps it until the object is destroyed. One pipe brings
 * back whether it succeeded, so the constructor returns only when that is known; closing the other
 * ends the process.
 */
#include "support/held_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool takeLock(int fd, LockKind kind) {
    if (kind == LockKind::FlockShared) return ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    if (kind == LockKind::FlockExclusive) return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // The zeroed start and length cover the whole file, however far it grows.
    struct flock lock {};
    lock.l_type = kind == LockKind::RecordRead ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

}  // namespace

std::string nameOf(LockKind kind) {
    switch (kind) {
        case LockKind::RecordRead: return "RecordReadLock";
        case LockKind::RecordWrite: return "RecordWriteLock";
        case LockKind::FlockShared: return "SharedFlock";
        case LockKind::FlockExclusive: return "ExclusiveFlock";
    }
    return "";
}

bool isShared(LockKind kind) { return kind == LockKind::RecordRead || kind == LockKind::FlockShared; }

HeldLock::HeldLock(const std::filesystem::path& file, LockKind kind) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(release) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    holder_ = ::fork();
    if (holder_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        // A record lock for writing needs a descriptor open for writing.
        const int fd = ::open(file.c_str(), kind == LockKind::RecordWrite ? O_RDWR : O_RDONLY);
        const char answer = fd >= 0 && takeLock(fd, kind) ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        // Blocks until the parent's end closes.
        char ignored;
        (void)!::read(release[0], &ignored, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char answer = 'n';
    // A holder that dies without answering counts as not holding.
    held_ = holder_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
}

HeldLock::~HeldLock() {
    // Closing must come before the wait, which would otherwise never end; after it the lock is
    // gone.
    if (release_ >= 0) ::close(release_);
    if (holder_ > 0) ::waitpid(holder_, nullptr, 0);
}
