#pragma once
// The one description of the planar image block: a 4-byte header (width, then height, 16-bit
// little-endian), then each row as four plane rows, plane 0 first, of (width + 7) / 8 bytes, the
// leftmost pixel in the most significant bit. Plane p holds bit p of each pixel's attribute. The
// put and the asset tool's encoder and decoder reach a block's bits only through this.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "display/world_window.h"
#include "numeric/byte_order.h"

namespace image_block {

inline constexpr std::size_t headerBytes = 4;
inline constexpr int planeCount = 4;
inline constexpr int highestAttribute = (1 << planeCount) - 1;
inline constexpr int longestSide = 0xFFFF;  // what a 16-bit header field holds

struct Size {
    int width;
    int height;
};

// The header at the start of `block`, which holds at least headerBytes.
inline Size sizeOf(std::span<const std::uint8_t> block) {
    return {byte_order::readLe16(block, 0), byte_order::readLe16(block, 2)};
}

// Sides from 0 to longestSide.
inline void writeHeader(std::span<std::uint8_t> block, Size size) {
    byte_order::writeLe16(block, 0, static_cast<std::uint16_t>(size.width));
    byte_order::writeLe16(block, 2, static_cast<std::uint16_t>(size.height));
}

constexpr std::size_t planeRowBytes(int width) { return static_cast<std::size_t>((width + 7) / 8); }

constexpr std::size_t rowBytes(int width) { return planeCount * planeRowBytes(width); }

// Where row y starts, counted from the block's first header byte.
constexpr std::size_t rowStart(int width, int y) {
    return headerBytes + static_cast<std::size_t>(y) * rowBytes(width);
}

// Where pixel x's bit of plane p lies in its row: a byte counted from the row's start, and the
// bit's number in it (7 the most significant).
struct BitPlace {
    std::size_t byte;
    int bit;
};

constexpr BitPlace bitOf(std::size_t planeRowBytes, int x, int plane) {
    return {static_cast<std::size_t>(plane) * planeRowBytes + static_cast<std::size_t>(x / 8), 7 - x % 8};
}

// The attribute of pixel x of the row at `row`, whose plane rows are planeRowBytes long. Inline
// and without branches: the put calls it for every pixel of the picture and of each glyph.
inline std::uint8_t attributeAt(const std::uint8_t* row, std::size_t planeRowBytes, int x) {
    unsigned attribute = 0;
    for (int plane = 0; plane < planeCount; ++plane) {
        const BitPlace place = bitOf(planeRowBytes, x, plane);
        attribute |= ((static_cast<unsigned>(row[place.byte]) >> place.bit) & 1u) << plane;
    }
    return static_cast<std::uint8_t>(attribute);
}

// Gives pixel x of the row at `row`, whose bits of x are clear, the attribute's low planeCount
// bits.
inline void setAttribute(std::uint8_t* row, std::size_t planeRowBytes, int x, std::uint8_t attribute) {
    for (int plane = 0; plane < planeCount; ++plane) {
        const BitPlace place = bitOf(planeRowBytes, x, plane);
        row[place.byte] = static_cast<std::uint8_t>(
            row[place.byte] | (((static_cast<unsigned>(attribute) >> plane) & 1u) << place.bit));
    }
}

// Why a block of `size`, with `held` bytes after its header, cannot be put at `at`, or anywhere
// when `at` is not given: the first limit it breaks, in the order the put tests them, in the words
// of the intro's cause. Empty when it can be.
std::string unfitProblem(Size size, std::size_t held, std::optional<SurfacePixel> at = std::nullopt);

}  // namespace image_block

// The bytes of an image block of width x height pixels, its header included.
constexpr std::size_t imageBlockBytes(int width, int height) { return image_block::rowStart(width, height); }
