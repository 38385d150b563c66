/*
 * Forks and executes a program, collects what it writes through pipes, and turns its end into one
 * number. The argument and environment arrays are built before the fork; afterwards the wait loop
 * and the output getters both read the pipes through drain, which shares the descriptors and texts
 * with them. The first successful wait stores the status, and from then on the process id is
 * neither signalled by the destructor nor waited for again. The last function forks without
 * executing anything, to run a piece of the test itself under another user.
 */
#include "support/child_process.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& additions,
                                           const std::vector<std::string>& unset) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // Splits at the first equals sign, so "A=b=c" is the name A with the value "b=c".
        const auto equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // Removal comes before the additions, so a name in both lists ends up set to the added value.
    for (const auto& name : unset) variables.erase(name);
    for (const auto& [name, value] : additions) variables[name] = value;
    std::vector<std::string> result;
    for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
    return result;
}

std::vector<char*> nullTerminatedPointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    // The pointers lead into the strings' own buffers, so the vector must not grow or change while
    // they are in use.
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const Options& options) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = mergedEnvironment(options.environment, options.unset);
    auto argvPointers = nullTerminatedPointers(argv);
    auto envpPointers = nullTerminatedPointers(envp);
    const std::string directory = options.directory.string();

    int pipeFds[2];
    // Close-on-exec keeps the original descriptors out of the executed program; the copies made by
    // dup2 lack the flag and stay open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    int errorFds[2] = {-1, -1};
    if (options.captureErrors && ::pipe2(errorFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // The child leads its own process group, so the destructor can also reach processes that it
    // started.
    if (pid_ == 0) {
        ::setpgid(0, 0);
        const int nullInput = ::open("/dev/null", O_RDONLY);
        ::dup2(nullInput, STDIN_FILENO);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        if (errorFds[1] >= 0) ::dup2(errorFds[1], STDERR_FILENO);
        // 127 stands for a folder that cannot be entered as well as for a program that cannot be
        // executed.
        if (::chdir(directory.c_str()) != 0) ::_exit(127);
        ::execve(program.c_str(), argvPointers.data(), envpPointers.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    outputFd_ = pipeFds[0];
    // While the parent held a write end, drain would never see the end of the stream.
    if (errorFds[1] >= 0) ::close(errorFds[1]);
    errorFd_ = errorFds[0];
}

ChildProcess::~ChildProcess() {
    // A reaped process id may already belong to another process, hence the check. The second kill
    // covers a child that has not yet made its group.
    if (!status_ && pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outputFd_ >= 0) ::close(outputFd_);
    if (errorFd_ >= 0) ::close(errorFd_);
}

void ChildProcess::signal(int number) const { ::kill(pid_, number); }

void ChildProcess::drain(int timeoutMs) {
    if (outputFd_ < 0 && errorFd_ < 0) return;
    // poll skips negative descriptors, so a closed or uncaptured stream can keep its place in the
    // array.
    pollfd fds[2] = {{outputFd_, POLLIN, 0}, {errorFd_, POLLIN, 0}};
    if (::poll(fds, 2, timeoutMs) <= 0) return;
    const std::pair<int*, std::string*> streams[] = {{&outputFd_, &output_}, {&errorFd_, &errors_}};
    for (std::size_t i = 0; i < 2; ++i) {
        // Any event counts, not just POLLIN: a closed write end may report only a hang-up, and the
        // read then returns 0.
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(*streams[i].first, buffer, sizeof buffer);
        if (n > 0) {
            streams[i].second->append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            ::close(*streams[i].first);
            *streams[i].first = -1;
        }
    }
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!status_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        // A child ended by SIGTERM gives 128 + 15 = 143.
        if (done == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Checked after waitpid, so even a deadline of zero notices a child that has already
        // ended.
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        // Reading while waiting matters: a child that fills its pipe would block in write and
        // never end.
        if (outputFd_ >= 0 || errorFd_ >= 0)
            drain(20);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    while (outputFd_ >= 0 || errorFd_ >= 0) drain(200);
    return status_;
}

std::string ChildProcess::output() {
    drain(0);
    return output_;
}

std::string ChildProcess::errors() {
    drain(0);
    return errors_;
}

ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const ChildProcess::Options& options, std::chrono::milliseconds deadline) {
    ChildProcess child(program, arguments, options);
    ChildResult result;
    // With no status the child is still running; its output is taken first, then the destructor
    // kills it on return.
    result.status = child.waitFor(deadline);
    result.output = child.output();
    result.errors = child.errors();
    return result;
}

int exitStatusWithoutRootsRights(const std::function<int()>& body) {
    constexpr uid_t nobody = 65534;
    const pid_t child = ::fork();
    if (child < 0) return 4;
    if (child == 0) {
        const bool root = ::geteuid() == 0;
        // The user goes last, because without root's rights the groups could no longer be changed.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(3);
        ::_exit(body());
    }
    int status = 0;
    // A body that dies by a signal also gives 4.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 4;
    return WEXITSTATUS(status);
}
