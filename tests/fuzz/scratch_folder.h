#pragma once
// A private folder on a memory file system for the inputs the fuzz targets hand to the file
// readers: one per process (libFuzzer's jobs run side by side), removed at exit.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ScratchFolder {
// Writes the bytes as the file `name` in the folder and returns its full path.
std::string write(const std::string& name, const std::uint8_t* data, std::size_t size);
// The bytes of a file in the folder.
std::string read(const std::string& name);
}  // namespace ScratchFolder
