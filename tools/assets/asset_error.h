#pragma once
// The one failure of the asset tool: a one-line message that the command line prints before it
// exits non-zero. Nothing is retried and no partial output is left behind.

#include "tool_error.h"

using AssetError = ToolError;
