/*
 * Builds the exception that ends the program and fills in its cause as it travels outwards. The
 * stopWithError overloads throw it with the caller's source location, kept as a 16-bit file tag
 * and line. Handlers further out may add a cause, file name or advice, but these calls fill only
 * what is still empty.
 */
#include "numeric/error_stop.h"

#include <cstdio>
#include <utility>

namespace {

// FNV-1a of the file's base name: the same on every build machine, whatever the source path.
std::uint16_t tagOfFile(std::string_view path) {
    const auto slash = path.find_last_of('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    std::uint32_t hash = 2166136261u;
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    // Folds the upper half into the lower, so all 32 bits affect the tag; two files can still
    // share one.
    return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

}  // namespace

// The base is initialised before the members, so it gets the message before the move empties it.
// Line numbers are kept modulo 65536.
ErrorStop::ErrorStop(std::string message, std::source_location where)
    : ProgramStop(message),
      message_(std::move(message)),
      fileTag_(tagOfFile(where.file_name())),
      line_(static_cast<std::uint16_t>(where.line())) {}

namespace {

// Nine characters: short enough for std::string's own buffer, so no allocation.
std::string formatLocation(std::uint16_t fileTag, std::uint16_t line) {
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", unsigned{fileTag}, unsigned{line});
    return text;
}

}  // namespace

std::string ErrorStop::location() const { return formatLocation(fileTag_, line_); }

std::string ErrorStop::locationOf(std::source_location where) {
    return formatLocation(tagOfFile(where.file_name()), static_cast<std::uint16_t>(where.line()));
}

void ErrorStop::addCause(StopCause cause) {
    if (!cause_) cause_ = std::move(cause);
}

void ErrorStop::nameFile(std::string_view file) {
    if (cause_ && cause_->file.empty()) cause_->file = file;
}

// Without a cause already attached this does nothing, and messages about opening or finding a file
// get no advice.
void ErrorStop::adviseOnContent(std::string_view advice) {
    const bool content = message_ == errors::badFileMode || message_ == errors::illegalFunctionCall ||
                         message_ == errors::overflow || message_ == errors::subscriptOutOfRange;
    if (cause_ && content && cause_->advice.empty()) cause_->advice = advice;
}

void stopWithError(std::string_view message, std::source_location where) {
    throw ErrorStop(std::string(message), where);
}

void stopWithError(std::string_view message, StopCause cause, std::source_location where) {
    ErrorStop stop(std::string(message), where);
    stop.addCause(std::move(cause));
    throw stop;
}
