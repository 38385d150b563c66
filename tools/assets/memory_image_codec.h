#pragma once
// Memory-image files: identifier FDh, the segment and offset the data was saved from, the data
// length (all 16-bit little-endian) and the data.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Our files say they were saved from 0000:0000; readers never use the address.
std::vector<std::uint8_t> wrapMemoryImage(std::span<const std::uint8_t> data);

// The `length` data bytes of a memory-image file; bytes after them are ignored as the loader
// ignores them. `what` names the file in a refusal.
std::span<const std::uint8_t> memoryImageData(std::span<const std::uint8_t> file, const std::string& what);
