#pragma once
// The error stop: every failure of any step ends the program through stopWithError, which throws
// ErrorStop. The program's entry catches it, writes the report and exits with 255.

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "numeric/program_stop.h"

class ErrorStop : public ProgramStop {
public:
    ErrorStop(std::string message, std::source_location where);

    const std::string& message() const { return message_; }
    // "XXXX:XXXX": a stable location of the failing step (its source file and line).
    std::string location() const;
    // The same for a step that reports without an ErrorStop (when there is no memory to throw one).
    static std::string locationOf(std::source_location where);

private:
    std::string message_;
    std::uint16_t fileTag_;
    std::uint16_t line_;
};

[[noreturn]] void stopWithError(std::string_view message,
                                std::source_location where = std::source_location::current());

// The fixed message texts.
namespace errors {
inline constexpr std::string_view fileNotFound = "File not found";
inline constexpr std::string_view pathNotFound = "Path not found";
inline constexpr std::string_view pathFileAccess = "Path/File access error";
inline constexpr std::string_view permissionDenied = "Permission denied";
inline constexpr std::string_view tooManyFiles = "Too many files";
inline constexpr std::string_view badFileMode = "Bad file mode";
inline constexpr std::string_view subscriptOutOfRange = "Subscript out of range";
inline constexpr std::string_view outOfMemory = "Out of memory";
inline constexpr std::string_view illegalFunctionCall = "Illegal function call";
inline constexpr std::string_view overflow = "Overflow";
inline constexpr std::string_view divisionByZero = "Division by zero";
inline constexpr std::string_view outOfData = "Out of DATA";
inline constexpr std::string_view syntaxError = "Syntax error";
}  // namespace errors
