#include "intro/error_report.h"

#include <unistd.h>

#include "numeric/file_descriptor.h"

namespace {

constexpr std::string_view lineBreak = "\r\n";
constexpr std::string_view inModule = " in module ZARIZUDA at address ";

}  // namespace

std::string reportLine(const std::string& message, const std::string& location) {
    return message + std::string(inModule) + location;
}

std::string errorReport(const std::string& message, const std::string& location) {
    return std::string(lineBreak) + reportLine(message, location) + std::string(lineBreak);
}

void writeErrorReport(std::string_view message, std::string_view location) {
    for (const std::string_view piece : {lineBreak, message, inModule, location, lineBreak})
        writeToStandardOutput(piece);
}

void writeToStandardOutput(std::string_view text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = retryInterrupted(
            [&] { return ::write(STDOUT_FILENO, text.data() + written, text.size() - written); });
        if (n <= 0) return;  // nowhere left to report to
        written += static_cast<std::size_t>(n);
    }
}
