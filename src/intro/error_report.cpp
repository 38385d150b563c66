#include "intro/error_report.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "numeric/error_stop.h"
#include "numeric/file_causes.h"
#include "numeric/file_descriptor.h"

namespace {

// While it lives, SIGPIPE is blocked on this thread, and one raised by a write to a pipe whose
// reader is gone is taken off again: the write then merely fails with EPIPE.
class BrokenPipeAsError {
public:
    BrokenPipeAsError() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~BrokenPipeAsError() {
        if (raised_) {
            const timespec now{};
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {}
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    BrokenPipeAsError(const BrokenPipeAsError&) = delete;
    BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;
    void noteBrokenPipe() { raised_ = sigismember(&previous_, SIGPIPE) == 0; }

private:
    sigset_t pipe_{};
    sigset_t previous_{};
    bool raised_ = false;
};

bool writableSoon() {
#if defined(__EMSCRIPTEN__)
    return true;  // a page's output is its console, which takes everything and has no poll
#else
    // A reader that takes nothing for this long is taken to be gone: the rest is dropped.
    constexpr int writableWithinMs = 2000;
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&out, 1, writableWithinMs) > 0 && (out.revents & POLLOUT) != 0;
#endif
}

constexpr std::string_view lineBreak = "\r\n";
constexpr std::string_view inModule = " in module ZARIZUDA at address ";

}  // namespace

std::string reportLine(const std::string& message, const std::string& location) {
    return message + std::string(inModule) + location;
}

std::string errorReport(const std::string& message, const std::string& location) {
    return std::string(lineBreak) + reportLine(message, location) + std::string(lineBreak);
}

namespace {

// Whether standard error takes a piece of up to PIPE_BUF bytes now: a pipe that is full and never
// read (a launcher that captures but does not read) must not hold the intro.
bool takesWithoutWaiting() {
#if defined(__EMSCRIPTEN__)
    return true;
#else
    pollfd error{STDERR_FILENO, POLLOUT, 0};
    return ::poll(&error, 1, 0) > 0 && (error.revents & POLLOUT) != 0;
#endif
}

}  // namespace

// A pipe that polls writable has room for a write of PIPE_BUF bytes, so pieces of that size never
// block.
void writeCauseLine(std::string_view line) {
    BrokenPipeAsError pipeGuard;
    for (const std::string_view piece : {line, std::string_view("\n")}) {
        std::size_t written = 0;
        while (written < piece.size()) {
            if (!takesWithoutWaiting()) return;
            const std::size_t size = std::min<std::size_t>(piece.size() - written, PIPE_BUF);
            const ssize_t n =
                retryInterrupted([&] { return ::write(STDERR_FILENO, piece.data() + written, size); });
            if (n < 0 && errno == EPIPE) pipeGuard.noteBrokenPipe();
            if (n <= 0) return;
            written += static_cast<std::size_t>(n);
        }
    }
}

void writeErrorReport(std::string_view message, std::string_view location, std::string_view cause) {
    // A standard output that took nothing of one piece is not tried again for the next.
    for (const std::string_view piece : {lineBreak, message, inModule, location, lineBreak})
        if (!writeToStandardOutput(piece)) break;
    if (!cause.empty()) writeCauseLine(cause);
}

bool writeToStandardOutput(std::string_view text) {
    BrokenPipeAsError pipeGuard;
    std::size_t written = 0;
    // A closed, broken or full output drops the rest; a stalled one is waited for a while only.
    while (written < text.size()) {
        if (!writableSoon()) return false;
        const ssize_t n = retryInterrupted(
            [&] { return ::write(STDOUT_FILENO, text.data() + written, text.size() - written); });
        if (n < 0 && errno == EPIPE) pipeGuard.noteBrokenPipe();
        if (n <= 0) return false;  // nowhere left to report to
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::string causeLine(const StopCause& cause, const std::string& folder) {
    // No file at fault (the display, the machine's limits): the problem in its own words.
    if (cause.file.empty())
        return "zarizuda: " + printable(cause.problem) +
               (cause.advice.empty() ? "" : " (" + printable(cause.advice) + ")");
    const std::string advice =
        !cause.advice.empty() ? cause.advice
        : folder.starts_with("/")
            ? formatted("zarizuda-assets check %s lists what the intro needs", folder.c_str())
            : "zarizuda-assets check, run on that folder, lists what the intro needs";
    // A name with a folder of its own (the game's "./ruk") is shown by its last part.
    const std::string file = cause.file.substr(cause.file.rfind('/') + 1);
    return formatted("zarizuda: %s: %s in %s (%s)", printable(file).c_str(), printable(cause.problem).c_str(),
                     printable(folder).c_str(), printable(advice).c_str());
}

std::string currentFolder() {
#if defined(__EMSCRIPTEN__)
    return "the page's folder";  // the page fetched its files from there into a folder of its own
#else
    char* folder = ::getcwd(nullptr, 0);
    if (folder == nullptr) return ".";
    std::string text(folder);
    std::free(folder);
    return text;
#endif
}
