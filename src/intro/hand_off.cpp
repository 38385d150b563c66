#include "intro/hand_off.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "intro/error_report.h"
#include "intro/program_format.h"
#include "numeric/error_stop.h"
#include "numeric/file_causes.h"
#include "numeric/file_descriptor.h"

namespace {

constexpr const char* makeItAProgram = "make it an executable file (ELF or #!)";

// The error stop names the check that refused the program.
[[noreturn]] void refuseProgram(StopCause cause,
                                std::source_location where = std::source_location::current()) {
    stopWithError(errors::pathFileAccess, std::move(cause), where);
}

StopCause unreadableProgram(const std::string& path) { return {path, "could not be read", ""}; }

// Up to count bytes from offset; fewer where the file ends.
std::vector<std::uint8_t> readAt(const FileDescriptor& file, const std::string& path, std::uint64_t offset,
                                 std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = retryInterrupted([&] {
            return ::pread(file.get(), bytes.data() + got, count - got, static_cast<off_t>(offset + got));
        });
        if (n < 0) refuseProgram(unreadableProgram(path));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

int openProgram(const std::string& path) {
    const int fd =
        retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd >= 0) return fd;
    const int error = errno;
    StopCause cause = openFailureCause(path, error);
    if (error == ENOENT)
        stopWithError(errors::fileNotFound, {path, "no such file", "put the game program there"});
    if (error == ENOTDIR) stopWithError(errors::pathNotFound, std::move(cause));
    if (error == EMFILE || error == ENFILE) stopWithError(errors::tooManyFiles, std::move(cause));
    refuseProgram(std::move(cause));
}

// Why a program that another one names (an interpreter, a program loader) cannot be run; empty
// when it can.
std::string unrunnable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "which does not exist";
    if (!S_ISREG(info.st_mode)) return "which is not a file";
    if (::access(path.c_str(), X_OK) != 0) return "which is not executable";
    return "";
}

// The program loader an ELF program names must be there to be run; it is not looked into.
void checkLoader(const FileDescriptor& file, const std::string& path, const ProgramHeaderTable& table) {
    const StopCause damaged{path, "is an ELF program whose table of program headers is damaged",
                            "build the game again"};
    const auto entries = readAt(file, path, table.offset, table.entrySize * table.count);
    if (entries.size() < table.entrySize * table.count) refuseProgram(damaged);
    for (std::size_t i = 0; i < table.count; ++i) {
        const auto entry =
            std::span<const std::uint8_t>(entries).subspan(i * table.entrySize, table.entrySize);
        const auto loader = loaderNameOf(entry);
        if (!loader) continue;
        if (loader->size < 2 || loader->size > PATH_MAX) refuseProgram(damaged);
        const auto name = readAt(file, path, loader->offset, loader->size);
        if (name.size() != loader->size || name.back() != '\0') refuseProgram(damaged);
        const std::string loaderPath(name.begin(), name.end() - 1);
        if (const std::string why = unrunnable(loaderPath); !why.empty())
            refuseProgram({path, "names the program loader " + loaderPath + ", " + why,
                           "install what the game needs, or build it for this system"});
        return;
    }
}

}  // namespace

void checkGameProgram(const std::string& path) {
    const FileDescriptor file(openProgram(path));
    if (!isRegularFile(file.get())) {
        StopCause cause = notAPlainFileCause(path, file.get());
        cause.advice = "put the game program there in its place";
        refuseProgram(std::move(cause));
    }
    if (::access(path.c_str(), X_OK) != 0) refuseProgram({path, "is not executable", "chmod +x " + path});

    const auto head = readAt(file, path, 0, programHeadBytes);
    if (const auto interpreter = scriptInterpreter(head)) {
        // One level: the interpreter must be there to be run; what it is made of is its own affair.
        if (const std::string why = unrunnable(*interpreter); !why.empty())
            refuseProgram({path, "is a script whose #! line names " + *interpreter + ", " + why,
                           "install that interpreter or name one that is there"});
        return;
    }
    if (head.empty()) refuseProgram({path, "is empty", makeItAProgram});
    if (!startsAsElf(head)) {
        const bool script = head.size() >= 2 && head[0] == '#' && head[1] == '!';
        refuseProgram({path,
                       script ? "is a script whose #! line names no interpreter" : "is of an unknown format",
                       makeItAProgram});
    }
    const auto table = elfForThisMachine(head);
    if (!table) refuseProgram({path, elfMismatch(head), "build the game for this machine"});
    checkLoader(file, path, *table);
}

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
    return 255;
}
