#pragma once
// The one failure of the asset tool: a one-line message that the command line prints before it
// exits non-zero. Nothing is retried and no partial output is left behind.

#include <stdexcept>
#include <string>

class AssetError : public std::runtime_error {
public:
    explicit AssetError(const std::string& message) : std::runtime_error(message) {}
};

// A command line the tool cannot run; it ends with the usage status, as the capture tool's do.
class AssetUsageError : public AssetError {
public:
    using AssetError::AssetError;
};

inline constexpr int assetFailedStatus = 1;
inline constexpr int assetUsageStatus = 2;
