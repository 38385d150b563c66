#pragma once
// Memory-image files: a 7-byte header (FDh, segment, offset, length) and the data, copied into a
// caller's buffer.

#include <cstdint>
#include <source_location>
#include <span>
#include <string>

namespace MemoryImageFile {
inline constexpr std::uint8_t identifier = 0xFD;
inline constexpr int headerSize = 7;

// Reads the data into destination. A length past the destination is refused with
// "Bad file mode" before anything is written. Every refusal names `where`, the step that loads.
void load(const std::string& fileName, std::span<std::uint8_t> destination,
          std::source_location where = std::source_location::current());
}  // namespace MemoryImageFile
