/*
 * Finds a helper program and runs it as a child process. The constructor starts the child and
 * registers it with holdHelperProgram; either wait() or the destructor reaps it and gives the held
 * place back. pid_ tells the two apart: it is -1 once wait() has reaped the child, and the
 * destructor then does nothing.
 */
#include "child_program.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "capture_error.h"
#include "interrupted_outputs.h"

extern char** environ;

std::optional<std::filesystem::path> findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // <= lets an empty last entry count: "/a:" looks in /a and then in the current directory,
    // which is what an empty entry in PATH means.
    while (start <= folders.size()) {
        const auto colon = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, colon - start);
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        std::error_code error;
        // Folders often carry the execute bit too, so access alone would accept one. The error
        // code overload keeps a missing file from throwing.
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    return std::nullopt;
}

ChildProgram::ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           int inputFd) {
    // argv points into these strings, so they must stay unchanged until posix_spawn has returned.
    std::vector<std::string> texts{program.string()};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // No signal may come between the start and the holding; the child starts with our own mask.
    sigset_t interrupting;
    sigset_t previous;
    sigemptyset(&interrupting);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupting, signal);
    ::pthread_sigmask(SIG_BLOCK, &interrupting, &previous);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A child that inherited the blocked mask would leave the destructor's SIGTERM pending, and
    // the waitpid there would not return.
    posix_spawnattr_setsigmask(&attributes, &previous);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    // posix_spawn returns the error number itself, so strerror below takes result, not errno.
    const int result = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    if (result == 0) heldPlace_ = holdHelperProgram(pid_);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        pid_ = -1;
        throw CaptureError("cannot start " + program.string() + ": " + std::strerror(result));
    }
}

ChildProgram::~ChildProgram() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    releaseHelperProgram(heldPlace_);
}

// Call it once for a child: afterwards pid_ is -1, which waitpid would take to mean any child.
int ChildProgram::wait() {
    int status = 0;
    // A signal handled meanwhile can interrupt waitpid with the child still running, so EINTR
    // waits again.
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR)
            throw CaptureError(std::string("cannot wait for a helper program: ") + std::strerror(errno));
    }
    pid_ = -1;
    releaseHelperProgram(heldPlace_);
    heldPlace_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Without WUNTRACED waitpid reports ended children only, so this one was ended by a signal;
    // SIGTERM, 15, gives 143.
    return 128 + WTERMSIG(status);
}
