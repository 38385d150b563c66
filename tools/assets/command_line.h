#pragma once
// The asset tool's arguments: a command name, its operands and the few options.

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    std::string command;
    std::vector<std::string> operands;
    bool force = false;
    bool help = false;
    bool version = false;
    bool byIndex = false;  // png2bsv: each pixel's palette index is its attribute
    std::optional<std::string> palette;
    std::optional<int> scale;
    std::optional<std::string> credits;  // check: the credits' source to draw, for those built in
    std::optional<std::string> tune;     // check: the tune's source to play, for the one built in
};

// Options may stand anywhere; "--" makes every later argument an operand.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();
