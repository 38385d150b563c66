/*
 * Starts the intro in its folder with its output going to two files there, and leaves signals and
 * waiting to child_. As files take the output, the intro never blocks on a full pipe while the
 * test sleeps, and output() and errors() can be read during the run as well as after it.
 */
#include "support/intro_run.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "support/child_process.h"

IntroRun::IntroRun(const std::string& program, const std::filesystem::path& directory,
                   const std::map<std::string, std::string>& environment,
                   const std::vector<std::string>& unset, const Launch& launch)
    : outputFile_(directory / "intro-output"), errorFile_(directory / "intro-errors") {
    // Texts and pointers are made before the fork, so that the child need not allocate.
    std::vector<std::string> argv{program};
    std::vector<std::string> envp = mergedEnvironment(environment, unset);
    auto argvPointers = nullTerminatedPointers(argv);
    auto envpPointers = nullTerminatedPointers(envp);
    const std::string where = directory.string();
    const std::string output = outputFile_.string();
    const std::string errors = errorFile_.string();

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int input = ::open("/dev/null", O_RDONLY);
        // Opened before the chdir, so that a relative folder still resolves from the test's
        // directory. O_TRUNC empties what an earlier run in the same folder left.
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (input < 0 || out < 0 || err < 0 || ::dup2(input, STDIN_FILENO) < 0 ||
            ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 || ::chdir(where.c_str()) != 0)
            ::_exit(127);
        // Replaces the errors file set up just above, so errors() then finds that file empty. With
        // -1 the file stays in use.
        if (launch.standardError >= 0 && ::dup2(launch.standardError, STDERR_FILENO) < 0) ::_exit(127);
        // Ignored signals stay ignored across execve, unlike handlers, so the intro starts with
        // them in force.
        for (const int number : launch.ignoredSignals) ::signal(number, SIG_IGN);
        ::execve(program.c_str(), argvPointers.data(), envpPointers.data());
        ::_exit(127);
    }
    child_.watch(pid);
}

void IntroRun::signal(int number) const { child_.signal(number); }

std::optional<RunEnding> IntroRun::waitFor(std::chrono::milliseconds deadline) {
    return child_.waitFor(deadline);
}

namespace {
std::string contentsOf(const std::filesystem::path& file) {
    // Read anew on each call; a file the child has not created yet gives an empty text.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

std::string IntroRun::output() const { return contentsOf(outputFile_); }

std::string IntroRun::errors() const { return contentsOf(errorFile_); }
