#pragma once
// The one failure of the asset tool: a one-line message that the command line prints before it
// exits non-zero. Nothing is retried and no partial output is left behind.

#include "tool_error.h"

using AssetError = ToolError;

// A command line the tool cannot run; it ends with the usage status, as the capture tool's do.
struct AssetUsageError : ToolError {
    using ToolError::ToolError;
};

inline constexpr int assetFailedStatus = 1;
inline constexpr int assetUsageStatus = 2;
