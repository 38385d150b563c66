#pragma once
// Frames as 4-bit palette PNGs, encoded in memory for speed over size: no filter and the fastest
// zlib level, which on the mostly flat frames of the intro still compresses about tenfold.
// No time stamp or other varying chunk is written, so equal frames give equal bytes.

#include <cstdint>
#include <span>
#include <vector>

#include "frame_palette.h"

class IndexedPngEncoder {
public:
    // attributes: width * height values 0..15, row by row. The bytes stay valid until the next call.
    std::span<const std::uint8_t> encode(std::span<const std::uint8_t> attributes, int width, int height,
                                         const FramePalette& palette);

private:
    std::vector<std::uint8_t> packed_;
    std::vector<std::uint8_t> output_;
};
