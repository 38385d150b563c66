#pragma once
// A lock on a file held by another process, as another program holding the file would: the kinds
// of POSIX record lock and of whole-file lock, shared or exclusive. The lock is let go with the
// object.

#include <filesystem>
#include <string>

#include <sys/types.h>

enum class LockKind { RecordRead, RecordWrite, FlockShared, FlockExclusive };

std::string nameOf(LockKind kind);
bool isShared(LockKind kind);

class HeldLock {
public:
    // `held()` is false when the other process could not take the lock.
    HeldLock(const std::filesystem::path& file, LockKind kind);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return held_; }

private:
    pid_t holder_ = -1;
    int release_ = -1;  // the holder lets go when this pipe closes
    bool held_ = false;
};
