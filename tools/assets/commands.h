#pragma once
// The asset tool's commands: conversions from one input file to one output file, the palettes,
// and the check of a whole folder.

#include "command_line.h"

// Runs the command the line names and returns the exit status, or throws an AssetError saying
// what is wrong.
int runCommand(const CommandLine& line);
