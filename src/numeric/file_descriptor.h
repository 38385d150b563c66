#pragma once
// The two habits of every file the intro opens: a descriptor closed on every way out (the error
// stop included), and a system call repeated when a signal interrupted it.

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
