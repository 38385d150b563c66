#pragma once
// Reading an input whole, and writing an output so that it appears complete or not at all.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path);

// Refuses, before any work is done, to replace an existing file unless replacing is allowed.
void refuseExistingOutput(const std::filesystem::path& path, bool replaceExisting);

// Looks at the finished temporary file before it takes the output's name; throws to refuse it.
using OutputCheck = std::function<void(const std::filesystem::path& temporary)>;

// Writes through a temporary file in the output's own directory, runs the check on it and moves
// it into place, so a reader never sees half a file. Without replaceExisting the move itself
// refuses an output that exists, one made after the first look included.
void writeOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     bool replaceExisting, const OutputCheck& check = {});
