#pragma once
// A fault of the capture tool itself (an output that cannot be written, ffmpeg missing or
// failing), as opposed to the intro's own error stop.

#include "tool_error.h"

using CaptureError = ToolError;
