#pragma once
// Reading an input whole, and writing an output so that it appears complete or not at all.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path);

// Refuses, before any work is done, to replace an existing file unless replacing is allowed.
void refuseExistingOutput(const std::filesystem::path& path, bool replaceExisting);

// Writes through a temporary file in the output's own directory and renames it into place, so
// a reader never sees half a file and a failed write leaves the old file untouched.
void writeOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     bool replaceExisting);
