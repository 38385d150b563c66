#pragma once
// Planar image blocks (display/image_block.h holds their layout) to and from indexed images.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "display/image_block.h"
#include "indexed_image.h"

// Every pixel index must be an attribute (0..15); the palette is not stored.
std::vector<std::uint8_t> encodeImageBlock(const IndexedImage& image);

// Decodes the block that starts at the first byte of `bytes`; `what` names the source in a
// refusal, which for an empty block or one that runs past `bytes` is the put's. The result has no
// palette.
IndexedImage decodeImageBlock(std::span<const std::uint8_t> bytes, const std::string& what);
