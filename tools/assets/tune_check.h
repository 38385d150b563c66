#pragma once
// zarizuda-assets tune TUNE.txt: the maker's four phrases played in turn through the intro's own
// music player, each refusal traced to the command it stops at.

#include "command_line.h"

// Prints each problem on a line of its own, or one summary line; 0 only without problems.
int checkTuneSource(const CommandLine& line);
