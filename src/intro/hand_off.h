#pragma once
// Step 20: the game program "./ruk" replaces the intro.

#include <string>
#include <vector>

inline constexpr const char* gameProgramPath = "./ruk";

// Checks that the game program can be started: it exists, is a regular readable and executable
// file, and starts with an ELF or "#!" header. Any fault is an error stop.
void checkGameProgram(const std::string& path = gameProgramPath);

// Replaces the process by the game program with argv[0] "ruk", the given arguments and the
// environment unchanged. Returns only if execv failed: then it writes the two-line run-time
// error report and returns 255.
int execGameProgram(const std::vector<std::string>& arguments, const std::string& path = gameProgramPath);
