#pragma once
// Step 20: the game program "./ruk" replaces the intro.

#include <string>
#include <vector>

#include "numeric/run_files.h"

inline constexpr const char* gameProgramPath = run_files::gamePath;

// Checks, before anything shuts down, what execv will need of the game program: a regular,
// readable and executable file that is either a "#!" script whose interpreter exists and may be
// run, or an ELF program of this program's class, byte order and machine whose program loader
// exists and may be run. "File not found" when it is missing; any other fault is "Path/File
// access error".
void checkGameProgram(const std::string& path = gameProgramPath);

// Replaces the process by the game program with argv[0] "ruk", the given arguments and the
// environment unchanged. Returns only if execv failed: then it writes the two-line run-time
// error report and returns 255.
int execGameProgram(const std::vector<std::string>& arguments, const std::string& path = gameProgramPath);
