/*
 * Starts a program with posix_spawn, waits for it under a deadline and returns its exit status
 * with what it printed. The child's output goes to files in a temporary directory, not to pipes,
 * so a child that prints a lot never blocks on a full pipe, and the files are read back once it
 * has ended. The other functions find the build's data and the sources through environment
 * variables, and list or read files there.
 */
#include "asset_tool_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "support/built_files.h"
#include "support/child_process.h"
#include "support/temporary_directory.h"

extern char** environ;

namespace {

constexpr int toolDeadlineMs = 60000;

std::filesystem::path environmentPath(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        throw std::runtime_error(std::string(name) + " is not set; run the tests through ctest");
    return value;
}

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ToolRun runTool(const std::string& tool, const std::vector<std::string>& arguments) {
    return runProgram(builtProgram(tool), arguments);
}

ToolRun runProgram(const std::filesystem::path& programPath, const std::vector<std::string>& arguments) {
    const std::string program = programPath.string();
    // The tool's own output files go elsewhere; these only catch what it prints.
    const TemporaryDirectory capture;
    const std::string outputFile = (capture / "stdout").string();
    const std::string errorFile = (capture / "stderr").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as its input, a tool that reads standard input meets end of file at once.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);

    // The program's path comes first because argv[0] is by convention the program itself.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = nullTerminatedPointers(words);

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    // A tool that waits for ever (on a pipe nobody writes into) is a failure, not a hung suite.
    int status = 0;
    // waitpid with WNOHANG gives 0 while the child runs. Each round sleeps a millisecond, so 60000
    // rounds last at least a minute.
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
        if (waited == toolDeadlineMs) {
            kill(pid, SIGKILL);
            // The killed child must still be reaped, and a signal may interrupt that wait, hence
            // the retry on EINTR.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            break;
        }
        usleep(1000);
    }
    ToolRun run;
    // An exit with 3 gives 3; a kill by the deadline, signal 9, gives 128 + 9 = 137.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.output = contentsOf(outputFile);
    run.errors = contentsOf(errorFile);
    return run;
}

std::filesystem::path builtDataDirectory() { return environmentPath("ZARIZUDA_DATA_DIR"); }
std::filesystem::path sourceDirectory() { return environmentPath("ZARIZUDA_SOURCE_DIR"); }

std::vector<std::string> fileNamesIn(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so sorting makes the list comparable with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

std::string sourceFileText(const std::filesystem::path& relative) {
    std::ifstream file(sourceDirectory() / relative, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
