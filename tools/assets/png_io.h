#pragma once
// Indexed (palette) PNG files in and out, through libpng.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "indexed_image.h"

// Reads a PNG of colour type PALETTE; the indices come back exactly as stored, whatever the
// bit depth, and the palette with them. Anything else is refused with an AssetError.
IndexedImage readIndexedPng(const std::filesystem::path& path);

// Encodes an image whose indices all lie within its palette (at most 256 entries) as an
// indexed PNG: 4 bits a pixel for up to 16 entries, 8 bits otherwise.
std::vector<std::uint8_t> encodeIndexedPng(const IndexedImage& image);
