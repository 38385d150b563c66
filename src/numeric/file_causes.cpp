#include "numeric/file_causes.h"

#include <cerrno>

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
    if (::fstat(descriptor, &info) != 0) return "cannot be looked at";
    if (S_ISDIR(info.st_mode)) return "is a folder, not a file";
    if (S_ISFIFO(info.st_mode)) return "is a named pipe, not a file";
    if (S_ISSOCK(info.st_mode)) return "is a socket, not a file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "is a device, not a file";
    return "is not a plain file";
}

StopCause notAPlainFileCause(std::string_view file, int descriptor) {
    return {std::string(file), notAPlainFileProblem(descriptor), "put the file itself there"};
}
