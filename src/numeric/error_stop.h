#pragma once
// The error stop: every failure of any step ends the program through stopWithError, which throws
// ErrorStop. The program's entry catches it, writes the report and exits with 255. A stop that
// knows which of the player's files is at fault carries that as its cause, for a line of its own
// beside the report.

#include <concepts>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "numeric/program_stop.h"

// The file at fault as the intro names it ("mermer.bsv"), what is wrong with it in plain words
// ("no such file"), and what to do; no advice: the folder's check lists what the intro needs.
struct StopCause {
    std::string file;
    std::string problem;
    std::string advice;
};

class ErrorStop : public ProgramStop {
public:
    ErrorStop(std::string message, std::source_location where);

    const std::string& message() const { return message_; }
    const std::optional<StopCause>& cause() const { return cause_; }
    // The cause given where the file at fault is known; a stop that has a cause keeps it.
    void addCause(StopCause cause);
    // Where the caller knows better what the fault is than the step below that found it.
    void replaceCause(StopCause cause) { cause_ = std::move(cause); }
    // The file a cause came from, given by the step that knows it where the step that found the
    // fault did not (a put knows its block, not the file the block was read from).
    void nameFile(std::string_view file);
    // Advice for a fault in the file's content (not one of opening or reading it), where the cause
    // has none of its own.
    void adviseOnContent(std::string_view advice);
    // "XXXX:XXXX": a stable location of the failing step (its source file and line).
    std::string location() const;
    // The same for a step that reports without an ErrorStop (when there is no memory to throw one).
    static std::string locationOf(std::source_location where);

private:
    std::string message_;
    std::optional<StopCause> cause_;
    std::uint16_t fileTag_;
    std::uint16_t line_;
};

[[noreturn]] void stopWithError(std::string_view message,
                                std::source_location where = std::source_location::current());
[[noreturn]] void stopWithError(std::string_view message, StopCause cause,
                                std::source_location where = std::source_location::current());

// Runs body; an error stop that leaves it without a cause of its own gets the one causeFor makes
// of its message (a std::optional<StopCause>: none where the file is not at fault).
template <typename Body, typename CauseFor>
requires std::invocable<CauseFor, const std::string&>
decltype(auto) withCause(Body&& body, CauseFor&& causeFor) {
    try {
        return body();
    } catch (ErrorStop& stop) {
        if (!stop.cause())
            if (auto cause = causeFor(stop.message())) stop.addCause(std::move(*cause));
        throw;
    }
}
// The same with the cause made beforehand.
template <typename Body>
decltype(auto) withCause(Body&& body, const StopCause& cause) {
    return withCause(std::forward<Body>(body), [&](std::string_view) { return std::optional(cause); });
}

// Runs body; a cause of an error stop leaving it is named after `file` and, where its content is
// at fault, given `advice`, where the step that found the fault knew neither.
template <typename Body>
decltype(auto) readFrom(std::string_view file, std::string_view advice, Body&& body) {
    try {
        return body();
    } catch (ErrorStop& stop) {
        stop.nameFile(file);
        stop.adviseOnContent(advice);
        throw;
    }
}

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
