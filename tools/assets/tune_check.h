#pragma once
// zarizuda-assets tune TUNE.txt: the maker's four phrases played in turn through the intro's own
// music player, each refusal traced to the command it stops at.

#include <string>
#include <vector>

#include "command_line.h"

// Prints each problem on a line of its own, or one summary line; 0 only without problems.
int checkTuneSource(const CommandLine& line);
// The problems of the tune's source, each on a line of its own; a summary line when there are none.
std::vector<std::string> tuneSourceProblems(const std::string& sourceName, std::string* summary = nullptr);
