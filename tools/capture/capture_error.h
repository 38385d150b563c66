#pragma once
// A fault of the capture tool itself (an output that cannot be written, ffmpeg missing or
// failing), as opposed to the intro's own error stop.

#include <stdexcept>

struct CaptureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
