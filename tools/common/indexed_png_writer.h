#pragma once
// Palette PNGs made in memory through libpng: the capture's frames and the asset tool's
// pictures. No time stamp or other varying chunk is written, so equal pictures give equal bytes.

#include <cstdint>
#include <span>
#include <vector>

#include "display/shown_colour.h"

struct IndexedPngPicture {
    int width = 0;
    int height = 0;
    int bitDepth = 8;                    // 4: two pixels a byte, the left one in the high nibble
    std::span<const Rgb8> palette;       // 1 to 256 colours
    std::span<const std::uint8_t> rows;  // height rows, packed at the bit depth
};

enum class PngEffort {
    Smallest,  // libpng's own choice of filters and compression
    Fastest,   // no filter and the fastest zlib level, for the mostly flat frames of the intro
};

// Bytes of (width + 1) / 2 a row of two pixels each, from one index (0..15) a byte.
void packFourBitRows(std::span<const std::uint8_t> pixels, int width, int height,
                     std::vector<std::uint8_t>& packed);

// The PNG into `output` (cleared first); throws ToolError when libpng gives up.
void writeIndexedPng(const IndexedPngPicture& picture, PngEffort effort, std::vector<std::uint8_t>& output);
