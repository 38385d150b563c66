#include "intro/hand_off.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "intro/error_report.h"
#include "numeric/error_stop.h"
#include "numeric/file_descriptor.h"

namespace {

bool startsAsProgram(const std::array<char, 4>& head, ssize_t length) {
    const bool elf = length >= 4 && std::memcmp(head.data(),
                                                "\x7f"
                                                "ELF",
                                                4) == 0;
    const bool script = length >= 2 && head[0] == '#' && head[1] == '!';
    return elf || script;
}

}  // namespace

void checkGameProgram(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) stopWithError(errors::fileNotFound);
        if (errno == ENOTDIR) stopWithError(errors::pathNotFound);
        stopWithError(errors::pathFileAccess);
    }
    if (!S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0) stopWithError(errors::pathFileAccess);

    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == EMFILE || errno == ENFILE) stopWithError(errors::tooManyFiles);
        stopWithError(errors::pathFileAccess);
    }
    std::array<char, 4> head{};
    const ssize_t length = retryInterrupted([&] { return ::read(file.get(), head.data(), head.size()); });
    file.close();
    if (length < 0 || !startsAsProgram(head, length)) stopWithError(errors::pathFileAccess);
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
