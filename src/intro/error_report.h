#pragma once
// The bytes of the error report and of the run-time errors after the hand-off.

#include <string>
#include <string_view>

struct StopCause;

// The message and " in module ZARIZUDA at address XXXX:XXXX": the report's one line.
std::string reportLine(const std::string& message, const std::string& location);
// CR LF, the message, " in module ZARIZUDA at address XXXX:XXXX", CR LF.
std::string errorReport(const std::string& message, const std::string& location);
// Writes the same bytes piece by piece, allocating nothing: it also serves when memory ran out.
// A cause line, when given, goes to standard error after them.
void writeErrorReport(std::string_view message, std::string_view location, std::string_view cause = {});
// The line and a line end to standard error, as far as it takes them without waiting on a reader.
void writeCauseLine(std::string_view line);
// Writes all of text to standard output; false when it was closed, broken, full or took nothing
// for two seconds (the rest is dropped then, and SIGPIPE never ends the program).
bool writeToStandardOutput(std::string_view text);

// The line beside the report that names the file at fault: "zarizuda: FILE: PROBLEM in FOLDER
// (ADVICE)" without its line end. Without advice of its own it points to the folder's check.
// A cause without a file is "zarizuda: PROBLEM", with " (ADVICE)" when it has advice.
std::string causeLine(const StopCause& cause, const std::string& folder);
// The folder the intro runs in, where it looks for its files.
std::string currentFolder();
