#pragma once
// Planar image blocks: width and height (16-bit little-endian), then each row as four plane
// rows (plane 0 first) of (width + 7) / 8 bytes, the leftmost pixel in the most significant bit.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "display/image_block.h"
#include "indexed_image.h"

constexpr int highestAttribute = 15;

std::size_t imageBlockSize(int width, int height);

// Every pixel index must be an attribute (0..15); the palette is not stored.
std::vector<std::uint8_t> encodeImageBlock(const IndexedImage& image);

// Decodes the block that starts at the first byte of `bytes`; `what` names the source in a
// refusal. The block must lie wholly inside `bytes`. The result has no palette.
IndexedImage decodeImageBlock(std::span<const std::uint8_t> bytes, const std::string& what);
