#include "limited_run.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "support/child_process.h"
#include "support/temporary_directory.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Serves as group id too. The group is changed before the user, because after setuid the process
// no longer has the right to change it.
constexpr uid_t nobody = 65534;

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files are opened before the child changes user, so mode 0600 does not stop it writing.
// Close-on-exec keeps them out of programs that other threads start meanwhile; the copies dup2
// makes lack that flag.
int openForOutput(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot make " + path.string());
    return fd;
}

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void becomeTheProgram(const LimitedRun& run, const char* directory, int output, int errors,
                                   char** argv, char** envp) {
    ::setpgid(0, 0);
    // Has to come before the limit: under a limit of 3 descriptors, with 0 to 2 in use, this open
    // would fail.
    const int input = ::open("/dev/null", O_RDONLY);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
        ::dup2(errors, STDERR_FILENO) < 0 || ::chdir(directory) != 0) {
        ::_exit(125);
    }
    ::close_range(3, ~0U, 0);
    // The rights first: a process limit already in place when the user changes would make the
    // exec fail whenever other processes of that user run.
    if (run.withoutRootsRights && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
        ::_exit(125);
    }
    const rlimit limit{run.limit, run.limit};
    if (::setrlimit(run.resource, &limit) != 0) ::_exit(125);
    ::execve(argv[0], argv, envp);
    ::_exit(125);
}

// At the deadline the child's whole process group is killed, and the second wait reaps the child.
// The result then keeps its defaults, so status 0 means success only when finished is true and
// signalled is false.
RunResult waitWithDeadline(pid_t pid, std::chrono::milliseconds deadline) {
    RunResult result;
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(5ms);
    }
    result.finished = true;
    result.signalled = WIFSIGNALED(status);
    result.signal = result.signalled ? WTERMSIG(status) : 0;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    return result;
}

}  // namespace

RunResult runLimited(const LimitedRun& run, std::chrono::milliseconds deadline) {
    const std::string program = fs::absolute(run.program).string();  // the child changes directory
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
    std::vector<std::string> envp = mergedEnvironment(run.environment, run.unset);
    // Built before the fork: in a child of a threaded process, allocating could wait forever on a
    // lock another thread held.
    auto argvPointers = nullTerminatedPointers(argv);
    auto envpPointers = nullTerminatedPointers(envp);
    const std::string directory = run.directory.string();

    const TemporaryDirectory captured;
    const int output = openForOutput(captured / "stdout");
    const int errors = openForOutput(captured / "stderr");
    const pid_t pid = ::fork();
    if (pid == 0)
        becomeTheProgram(run, directory.c_str(), output, errors, argvPointers.data(), envpPointers.data());
    ::close(output);
    ::close(errors);
    if (pid < 0) throw std::runtime_error("fork failed");
    RunResult result = waitWithDeadline(pid, deadline);
    result.output = contentsOf(captured / "stdout");
    result.errors = contentsOf(captured / "stderr");
    return result;
}

// The programs under a limit mostly wait: on their clocks in the scenes, or for the error stop's
// report. `atOnce` of them keep less than one processor busy; the PROCESSORS their tests declare to
// ctest (CMakeLists.txt) count what they use, not how many run.
std::vector<RunResult> runAllLimited(const std::vector<LimitedRun>& runs, std::chrono::milliseconds deadline,
                                     unsigned atOnce) {
    // Sized beforehand, so each worker writes only its own element and needs no lock.
    std::vector<RunResult> results(runs.size());
    // With 3 runs and 2 workers, indexes 0, 1 and 2 are handed out once each; the workers then
    // draw 3 and 4 and stop.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < atOnce; ++i) {
        workers.emplace_back([&] {
            for (std::size_t k = next++; k < runs.size(); k = next++)
                results[k] = runLimited(runs[k], deadline);
        });
    }
    for (auto& worker : workers) worker.join();
    return results;
}
