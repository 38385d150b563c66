/*
 * Turns errno values and file modes into wording for the player. openFailureCause covers an open
 * that failed, notAPlainFileCause a descriptor that is open on something else than a plain file;
 * the latter gets the mode by fstat and leaves the naming to the mode_t overload.
 */
#include "numeric/file_causes.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

StopCause openFailureCause(std::string_view file, int error) {
    const std::string name(file);
    switch (error) {
        case ENOENT: return {name, "no such file", ""};
        case ENOTDIR: return {name, "a part of its path is not a folder", ""};
        case EACCES:
        case EPERM: return {name, "this user may not read it", "make it readable: chmod a+r " + name};
        case ELOOP: return {name, "is a link that leads round in a circle", "put the file itself there"};
        case EMFILE:
        case ENFILE: return {name, "no more files can be opened now", "close other programs and try again"};
        default: return {name, "cannot be opened", ""};
    }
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

std::string shortNumber(double value) {
    char text[32];
    // Six significant digits at most: 1234567 becomes "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
