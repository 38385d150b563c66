#pragma once
// Runs the built asset tools (builtProgram) and collects what they said.

#include <filesystem>
#include <string>
#include <vector>

struct ToolRun {
    int exitStatus = -1;  // 128 + signal when it was killed
    std::string output;
    std::string errors;
};

ToolRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);
// `tool` is the executable's name in the build's bin directory.
ToolRun runTool(const std::string& tool, const std::vector<std::string>& arguments);
inline ToolRun runAssets(const std::vector<std::string>& arguments) {
    return runTool("zarizuda-assets", arguments);
}

std::filesystem::path builtDataDirectory();
std::filesystem::path sourceDirectory();

// The text of a file below the source tree ("assets/credits.txt"), read whole.
std::string sourceFileText(const std::filesystem::path& relative);

// The names of the files in a directory, sorted: to see that nothing stray was left behind.
std::vector<std::string> fileNamesIn(const std::filesystem::path& directory);
