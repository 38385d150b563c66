#pragma once
// The plain words for what is wrong with one of the player's files, shared by every step that
// opens one, so that the intro and the folder's check say the same.

#include <string>
#include <string_view>

#include <sys/types.h>

#include "numeric/error_stop.h"

// Why opening `file` failed with `error`: "no such file", "this user may not read it" and so on.
StopCause openFailureCause(std::string_view file, int error);
// What the descriptor is when it is not a plain file: "is a folder", "is a named pipe" ...
std::string notAPlainFileProblem(int descriptor);
std::string notAPlainFileProblem(mode_t mode);
StopCause notAPlainFileCause(std::string_view file, int descriptor);
inline StopCause notAFile(std::string_view file, int descriptor) {
    return notAPlainFileCause(file, descriptor);
}
// The text with its control characters written out ("\r", "\t", "\x1b"), so that a terminal
// shows a cause as it is: a carriage return would move the rest of the line over its start.
std::string printable(std::string_view text);
// A value as "%g" writes it: "500", "1e+09", "nan".
std::string shortNumber(double value);
// The words of a cause as printf would write them: one call, far smaller where it is used than
// the same words joined piece by piece (a web page pays for every byte of code).
[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...);
// A cause of the file `file` (named later where empty), without advice of its own.
StopCause contentCause(std::string_view file, std::string problem);
