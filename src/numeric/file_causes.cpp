#include "numeric/file_causes.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include <sys/stat.h>

StopCause openFailureCause(std::string_view file, int error) {
    const std::string name(file);
    const char* problem = "cannot be opened";
    const char* advice = "";
    switch (error) {
        case ENOENT: problem = "no such file"; break;
        case ENOTDIR: problem = "a part of its path is not a folder"; break;
        case EACCES:
        case EPERM:
            return {name, "this user may not read it",
                    formatted("make it readable: chmod a+r %s", name.c_str())};
        case ELOOP:
            problem = "is a link that leads round in a circle";
            advice = "put the file itself there";
            break;
        case EMFILE:
        case ENFILE:
            problem = "no more files can be opened now";
            advice = "close other programs and try again";
            break;
        default: break;
    }
    return {name, problem, advice};
}

std::string notAPlainFileProblem(int descriptor) {
    struct stat info {};
    // Without a mode there is no kind to name.
    if (::fstat(descriptor, &info) != 0) return "cannot be looked at";
    return notAPlainFileProblem(info.st_mode);
}

std::string notAPlainFileProblem(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a named pipe, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    // A regular file would end up here too, so the caller must have ruled that out first.
    return "is not a plain file";
}

StopCause notAPlainFileCause(std::string_view file, int descriptor) {
    return {std::string(file), notAPlainFileProblem(descriptor), "put the file itself there"};
}

std::string formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    return text;
}

StopCause contentCause(std::string_view file, std::string problem) {
    return {std::string(file), std::move(problem), ""};
}

std::string printable(std::string_view text) {
    constexpr const char* hex = "0123456789abcdef";
    std::string shown;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        const char named = c == '\r' ? 'r' : c == '\t' ? 't' : c == '\n' ? 'n' : '\0';
        if (named != '\0') {
            shown += '\\';
            shown += named;
        } else if (code < 0x20 || code == 0x7F) {
            shown += "\\x";
            shown += hex[code >> 4];
            shown += hex[code & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string shortNumber(double value) {
    char text[32];
    // Six significant digits at most: 1234567 becomes "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
