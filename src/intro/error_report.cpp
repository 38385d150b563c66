#include "intro/error_report.h"

#include <unistd.h>

#include "numeric/file_descriptor.h"

std::string errorReport(const std::string& message, const std::string& location) {
    return "\r\n" + message + " in module ZARIZUDA at address " + location + "\r\n";
}

void writeToStandardOutput(const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = retryInterrupted(
            [&] { return ::write(STDOUT_FILENO, text.data() + written, text.size() - written); });
        if (n <= 0) return;  // nowhere left to report to
        written += static_cast<std::size_t>(n);
    }
}
