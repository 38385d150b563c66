#pragma once
// The asset tool's commands, each a conversion from one input file to one output file.

#include "command_line.h"

// Runs the command the line names, or throws an AssetError saying what is wrong with it.
void runCommand(const CommandLine& line);
