/*
 * Splits 16-bit integers and floats into bytes, lowest first, and joins them again with shifts;
 * the read and write forms index the span unchecked, so the caller must ensure that the whole
 * field fits from the offset on.
 */
#pragma once
// Little-endian fields of the intro's data files, independent of the host's byte order.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace byte_order {

inline void appendLe16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFFu));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The bytes 34 12 (hex) give 0x34 | 0x1200 = 0x1234.
inline std::uint16_t readLe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline void writeLe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFFu);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void writeLeFloat(std::span<std::uint8_t> bytes, std::size_t offset, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFFu);
    }
}

// Each byte is widened to 32 unsigned bits before its shift, since the last one moves up by 24 and
// would otherwise reach an int's sign bit.
inline float readLeFloat(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        bits |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return std::bit_cast<float>(bits);
}

}  // namespace byte_order
