#pragma once
// One capture: the real intro on the virtual platform, with every output the options ask for.

#include "capture_options.h"

// Exit statuses of the tool beyond the intro's own 0 and 255.
inline constexpr int captureFailedStatus = 1;  // an output could not be made
inline constexpr int captureUsageStatus = 2;   // the command line was wrong

// Runs the intro in the current directory (the caller has gone to --dir already; the output paths
// are absolute). Returns the intro's exit status: 0 at the hand-off or at --until, 255 after its
// error stop. Throws CaptureError when an output cannot be written.
int runCapture(const CaptureOptions& options, std::int64_t startHundredths);
