#pragma once
// ECMAScript regular expressions over a program's output, behind one compiled file: <regex>'s
// templates took most of the compile time of every test file that used them, so the test files
// name their patterns and text_pattern.cpp alone builds and runs them.

#include <optional>
#include <string>
#include <vector>

namespace text_pattern {

// The report's place in the program, as the error stop prints it after "at address ".
inline constexpr const char* address = "[0-9A-F]{4}:[0-9A-F]{4}";

// The error stop's report as standard output has it, its message matching `message` (a pattern).
std::string report(const std::string& message);

// Whether the whole text matches the pattern (std::regex_match).
bool matches(const std::string& text, const std::string& pattern);
// Whether some part of the text matches it (std::regex_search).
bool contains(const std::string& text, const std::string& pattern);
// The groups of the whole text's match, [0] the whole text; none when it does not match.
std::optional<std::vector<std::string>> groupsOfMatch(const std::string& text, const std::string& pattern);
// The groups of the first part that matches, [0] that part; none when no part does.
std::optional<std::vector<std::string>> groupsOfFirst(const std::string& text, const std::string& pattern);
// The text as a pattern that matches it literally.
std::string literal(const std::string& text);

}  // namespace text_pattern
