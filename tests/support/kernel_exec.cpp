/*
 * Has a forked child exec a program from a folder and returns the errno of the failure, or none
 * when the program started.
 */
#include "support/kernel_exec.h"

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

std::optional<int> kernelRefusal(const std::filesystem::path& folder, const std::string& program) {
    int report[2];
    // Close-on-exec makes a successful start visible: exec closes the child's write end and the
    // parent reads an end of file.
    if (::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    const std::string where = folder.string();
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Only what is safe after a fork: the errno goes through the pipe, which a started program
        // never sees (it closes on exec).
        const int quiet = ::open("/dev/null", O_RDWR);
        if (quiet >= 0 && ::chdir(where.c_str()) == 0) {
            for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(quiet, fd);
            ::execv(argv[0], argv);
        }
        // Reached only on failure; a failed open or chdir is reported in the same way as a refused
        // exec.
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(126);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t got = 0;
    // Gives 0 bytes after a start and a whole int after a failure, such as ENOENT for a missing
    // program.
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    ::close(report[0]);
    int status = 0;
    // A started program is waited for until it ends, and its status is ignored.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (got == static_cast<ssize_t>(sizeof error)) return error;
    return std::nullopt;
}
