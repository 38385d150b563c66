/*
 * Writes output files under a temporary name and moves them to the target once complete. A
 * TemporaryOutput is constructed, written, closed and committed in that order; if it is destroyed
 * before the commit, the temporary file is removed. While it lives, its name is also held in the
 * list that the signal handler clears. writeOutputFile runs the whole sequence, with an optional
 * check of the finished file before the target is touched. Failures are thrown as ToolError with
 * the system's reason.
 */
#include "output_writer.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "interrupted_outputs.h"
#include "tool_error.h"

namespace {

std::string reasonFor(int error) {
    if (error == EFBIG) return "the file-size limit of this session (ulimit -f) is reached";
    if (error == ENOSPC) return "the disk is full";
    if (error == EDQUOT) return "the disk quota is used up";
    return error != 0 ? std::strerror(error) : "unknown failure";
}

// A name no other writer uses: ours by process id, and unique within the process by a counter.
// Created with O_EXCL and mode 0666, so the umask sets its permissions as for any new file.
int createExclusive(const std::filesystem::path& target, const std::string& suffix,
                    std::filesystem::path& name) {
    static unsigned long counter = 0;
    // The same folder as the target keeps both on one file system, which rename and link need. A
    // bare file name has no parent path, hence the dot.
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For out/a.wav with suffix .wav, process 42 and counter 0 this gives
        // out/.a.wav.tmp-42-0.wav. The counter also moves on after a failed attempt.
        name = folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                         std::to_string(counter++) + suffix);
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; any other error goes back at once with
        // errno intact.
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    errno = EEXIST;
    return -1;
}

// For a commit that must not replace: a target that appeared since the first check gets the same
// advice as one found at the start.
[[noreturn]] void failToCreate(const std::filesystem::path& target, int error) {
    if (error == EEXIST) throw ToolError("output " + target.string() + " exists; use --force to replace it");
    failWithSystemError("create", target, error);
}

}  // namespace

void failWithSystemError(const std::string& what, const std::filesystem::path& path, int error) {
    throw ToolError("cannot " + what + " " + path.string() + ": " + reasonFor(error));
}

// Meant for modes already known not to be regular; the last text covers whatever the tests do not
// name.
std::string fileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

TemporaryOutput::TemporaryOutput(const std::filesystem::path& target, const std::string& suffix)
    : target_(target) {
    // No signal may come between the file's making and its name's holding.
    sigset_t interrupting;
    // Keeps the caller's mask, so signals it had blocked stay blocked afterwards. One that arrives
    // meanwhile waits until the mask is restored, when the handler can find the name.
    sigset_t previous;
    sigemptyset(&interrupting);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupting, signal);
    ::pthread_sigmask(SIG_BLOCK, &interrupting, &previous);
    descriptor_ = createExclusive(target, suffix, path_);
    // Saved at once, because the calls that follow may change errno.
    const int error = errno;
    if (descriptor_ >= 0) heldPlace_ = holdTemporaryName(path_.c_str());
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // Thrown only after the mask is restored. The destructor does not run for a failed
    // constructor, but no file was made then.
    if (descriptor_ < 0) failWithSystemError("create a temporary file next to", target, error);
}

TemporaryOutput::~TemporaryOutput() {
    if (descriptor_ >= 0) ::close(descriptor_);
    // Removed before its place is released, so a signal in between still finds the name; a second
    // unlink does no harm.
    if (!committed_) ::unlink(path_.c_str());
    releaseTemporaryName(heldPlace_);
}

// Loops because write may take only part of the bytes, and repeats a call that a signal
// interrupted.
void TemporaryOutput::write(std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor_, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) failWithSystemError("write", target_, errno);
        written += static_cast<std::size_t>(count);
    }
}

void TemporaryOutput::close() {
    if (descriptor_ < 0) return;
    const int result = ::close(descriptor_);
    // Cleared before any throw, so the destructor does not close the same number again. A second
    // close() does nothing.
    descriptor_ = -1;
    if (result != 0) failWithSystemError("write", target_, errno);
}

// rename(2) replaces whatever is there; renameat2 with RENAME_NOREPLACE fails instead. Where the
// file system cannot do that, link(2) is just as exclusive.
void TemporaryOutput::commit(bool replaceExisting) {
    // Closing can report a write that failed late, so it comes before the target is touched.
    close();
    if (replaceExisting) {
        if (::rename(path_.c_str(), target_.c_str()) != 0) failWithSystemError("replace", target_, errno);
    } else if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
        // These two mean that the flag or the call is not supported; anything else, EEXIST
        // included, is final.
        if (errno != EINVAL && errno != ENOSYS) failToCreate(target_, errno);
        if (::link(path_.c_str(), target_.c_str()) != 0) failToCreate(target_, errno);
        ::unlink(path_.c_str());
    }
    // Reached only when the target is in place; after a throw above, the destructor removes the
    // temporary file.
    committed_ = true;
}

// An early answer before any work is done. The target can still appear later, which commit catches
// when it must not replace.
void refuseExistingOutput(const std::filesystem::path& path, bool replaceExisting) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (::lstat(path.c_str(), &info) != 0) return;  // nothing there yet
        info.st_mode = S_IFREG;                         // a dangling link: the output replaces the link
    }
    // Tested before replaceExisting, so even --force does not replace a folder or a device.
    if (!S_ISREG(info.st_mode))
        throw ToolError("output " + path.string() + " is " + fileKind(info.st_mode) +
                        ": give the name of a file to write");
    if (!replaceExisting) throw ToolError("output " + path.string() + " exists; use --force to replace it");
}

void writeOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     bool replaceExisting, const OutputCheck& check) {
    refuseExistingOutput(path, replaceExisting);
    TemporaryOutput temporary(path);
    temporary.write(bytes);
    temporary.close();
    // Sees the complete, closed file under its temporary name. If it throws, that file is removed
    // and the target stays as it was.
    if (check) check(temporary.path());
    temporary.commit(replaceExisting);
}
