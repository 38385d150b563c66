#pragma once
// zarizuda-assets check [DIR]: what the intro would make of the folder it is started in.

#include "command_line.h"

// Prints each problem, or one summary line; 0 only when the intro would reach the hand-off.
// Never writes to the folder.
int checkFolder(const CommandLine& line);
