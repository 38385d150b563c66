#pragma once
// The one failure of the tools themselves (an output that cannot be written, an input refused,
// ffmpeg missing or failing), as opposed to the intro's own error stop: a one-line message that
// the command line prints before it exits with a status of failure.

#include <stdexcept>

struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
