#pragma once
// The habits of every file the intro opens: opened without waiting, a descriptor closed on every
// way out (the error stop included), a system call repeated when a signal interrupted it, and
// only a plain file read.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// Calls `call` again while it fails with EINTR; its last result.
template <typename Call>
auto retryInterrupted(Call call) -> decltype(call()) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const { return descriptor_; }
    void close() {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = -1;
    }

private:
    int descriptor_;
};

// Opens without waiting, whatever the name turns out to be: a named pipe or a device would block
// the open until someone came to its other end. Never as our controlling terminal, never inherited
// by the game. -1 with errno on failure.
inline int openWithoutWaiting(const char* name, int flags, mode_t mode = 0) {
    return retryInterrupted([&] { return ::open(name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode); });
}

// A pipe, a device, a socket or a directory could deliver without end, or never.
inline bool isRegularFile(int descriptor) {
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}
