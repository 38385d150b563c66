#include "intro/hand_off.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "intro/error_report.h"
#include "intro/program_format.h"
#include "numeric/error_stop.h"
#include "numeric/file_descriptor.h"

namespace {

// The error stop names the check that refused the program.
[[noreturn]] void refuseProgram(StopCause why, std::source_location where = std::source_location::current()) {
    stopWithError(errors::pathFileAccess, std::move(why), where);
}

// Up to count bytes from offset; fewer where the file ends. A file that cannot be read (the game,
// or a program its start needs) stops the check of the game at `game`.
std::vector<std::uint8_t> readAt(const FileDescriptor& file, std::uint64_t offset, std::size_t count,
                                 const std::string& game) {
    std::vector<std::uint8_t> bytes(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = retryInterrupted([&] {
            return ::pread(file.get(), bytes.data() + got, count - got, static_cast<off_t>(offset + got));
        });
        if (n < 0) refuseProgram(unreadableProgram(game));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

// The game opened for reading; -1 for one that this user may run and not read (mode 711), which
// the kernel starts all the same: there is nothing to look into then.
int openProgram(const std::string& path) {
    const int fd =
        retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd >= 0) return fd;
    if (errno == EACCES && whyNotRunnable(path).empty()) return -1;
    if (errno == ENOENT) stopWithError(errors::fileNotFound, programOpenCause(path, ENOENT));
    if (errno == ENOTDIR) stopWithError(errors::pathNotFound, programOpenCause(path, ENOTDIR));
    if (errno == EMFILE || errno == ENFILE) stopWithError(errors::tooManyFiles);
    refuseProgram(programOpenCause(path, errno));
}

// The program loader an ELF program (the game at `game`, or a program its start needs) names must
// be there to be run; it is not looked into. The problem with it, or none.
std::optional<StopCause> loaderProblem(const FileDescriptor& file, const ProgramHeaderTable& table,
                                       const std::string& game) {
    const auto entries = readAt(file, table.offset, table.entrySize * table.count, game);
    if (entries.size() < table.entrySize * table.count) return damagedProgram(game);
    for (std::size_t i = 0; i < table.count; ++i) {
        const auto entry =
            std::span<const std::uint8_t>(entries).subspan(i * table.entrySize, table.entrySize);
        const auto loader = loaderNameOf(entry, table.narrow);
        if (!loader) continue;
        if (loader->size < 2 || loader->size > PATH_MAX) return damagedProgram(game);
        const auto name = readAt(file, loader->offset, loader->size, game);
        if (name.size() != loader->size || name.back() != '\0') return damagedProgram(game);
        if (!whyNotRunnable(std::string(name.begin(), name.end() - 1)).empty())
            return loaderCause(game, name);
        return std::nullopt;
    }
    return std::nullopt;
}

// Why an interpreter that a "#!" line names, at the given depth of the chain, cannot be run, in
// words that follow its name ("which does not exist"); empty when it can. The kernel follows its
// own "#!" line and its program loader as it does the game's.
std::string interpreterProblem(const std::string& interpreter, int depth, const std::string& game) {
    if (auto why = whyNotRunnable(interpreter); !why.empty()) return why;
    std::optional<std::string> next;
    {
        const int fd = retryInterrupted(
            [&] { return ::open(interpreter.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
        if (fd < 0 && (errno == EMFILE || errno == ENFILE)) stopWithError(errors::tooManyFiles);
        if (fd < 0) return "";  // one that may be run and not read (mode 711) is the kernel's to judge
        const FileDescriptor file(fd);
        const auto head = readAt(file, 0, programHeadBytes, game);
        next = scriptInterpreter(head);
        if (!next) {
            const auto table = elfForThisMachine(head);
            if (!table) return "which " + formatCause(interpreter, head).problem;
            if (const auto loader = loaderProblem(file, *table, game)) return "which " + loader->problem;
            return "";
        }
    }
    // Its descriptor is closed by now: a chain holds one open at a time, as the game's check does.
    if (depth >= deepestInterpreterChain) return "which is a script itself, one more than the kernel follows";
    const auto problem = interpreterProblem(*next, depth + 1, game);
    return problem.empty() ? problem : "which is a script whose #! line names " + *next + ", " + problem;
}

}  // namespace

// Every cause is made with the game's path, where its fault is found.
void checkGameProgram(const std::string& path) {
    std::optional<std::string> interpreter;
    {
        const int fd = openProgram(path);
        if (fd < 0) return;
        const FileDescriptor file(fd);
        if (!isRegularFile(file.get()) || ::access(path.c_str(), X_OK) != 0)
            refuseProgram(unfitProgram(path));
        const auto head = readAt(file, 0, programHeadBytes, path);
        interpreter = scriptInterpreter(head);
        if (!interpreter) {
            const auto table = elfForThisMachine(head);
            if (!table) refuseProgram(formatCause(path, head));  // empty, another format or another machine
            if (auto problem = loaderProblem(file, *table, path)) refuseProgram(std::move(*problem));
            return;
        }
    }
    const auto problem = interpreterProblem(*interpreter, 1, path);
    if (!problem.empty()) refuseProgram(interpreterCause(path, *interpreter, problem));
}

namespace {

// Why the exec failed. The kernel said only a number; the game may have changed since the check
// (a folder, a pipe or an empty file put in its place), so the check, run again, says it in its
// words where it can.
StopCause causeOfFailedExec(const std::string& path, int error) {
    if (error != E2BIG && error != ENOMEM) {
        try {
            checkGameProgram(path);
        } catch (const ErrorStop& stop) {
            if (stop.cause()) return *stop.cause();
        }
    }
    return execFailureCause(path, error);
}

}  // namespace

int execGameProgram(const std::vector<std::string>& arguments, const std::string& path) {
    std::vector<char*> argv;
    std::string name = "ruk";
    argv.push_back(name.data());
    std::vector<std::string> copies(arguments);
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    ::execv(path.c_str(), argv.data());

    // The intro has shut down already, so the error stop's report is no longer available.
    const int error = errno;
    const char* first = "run-time error R6006";
    const char* second = "- bad format on exec";
    if (error == ENOMEM) {
        first = "run-time error R6005";
        second = "- not enough memory on exec";
    } else if (error == E2BIG) {
        first = "run-time error R6007";
        second = "- bad environment on exec";
    }
    writeToStandardOutput(std::string("\r\n") + first + "\r\n" + second + "\r\n");
    writeCauseLine(causeLine(causeOfFailedExec(path, error), currentFolder()));
    return 255;
}
