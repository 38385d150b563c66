/*
 * Puts a header in front of data, and finds the data behind such a header again. Both directions
 * take the identifier from the intro's loader.
 */
#include "memory_image_codec.h"

#include "asset_error.h"
#include "display/memory_image_file.h"
#include "numeric/byte_order.h"

namespace {
// The header as the intro's loader reads it; its length word holds at most this much.
constexpr std::uint8_t identifier = MemoryImageFile::identifier;
constexpr std::size_t headerSize = MemoryImageFile::headerSize;
constexpr std::size_t longestData = 0xFFFF;
}  // namespace

std::vector<std::uint8_t> wrapMemoryImage(std::span<const std::uint8_t> data) {
    if (data.size() > longestData) {
        throw AssetError("the data is " + std::to_string(data.size()) +
                         " bytes; a memory-image file holds at most 65535");
    }
    std::vector<std::uint8_t> file{identifier};
    byte_order::appendLe16(file, 0);  // segment
    byte_order::appendLe16(file, 0);  // offset
    // The size check above keeps this cast exact; 65536 bytes would otherwise be declared as 0.
    byte_order::appendLe16(file, static_cast<std::uint16_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

std::span<const std::uint8_t> memoryImageData(std::span<const std::uint8_t> file, const std::string& what) {
    if (file.size() < headerSize) throw AssetError(what + " is too short for a memory-image file");
    if (file[0] != identifier) throw AssetError(what + " is not a memory-image file (first byte is not FDh)");
    const std::size_t length = byte_order::readLe16(file, 5);
    // The earlier test for a short file keeps this subtraction from wrapping below zero.
    if (file.size() - headerSize < length) {
        throw AssetError(what + " claims " + std::to_string(length) + " data bytes but holds only " +
                         std::to_string(file.size() - headerSize));
    }
    // A view into `file`, not a copy: the caller must keep those bytes alive while using it.
    return file.subspan(headerSize, length);
}
