#pragma once
// The font file's data: an array of 4-byte single-precision elements numbered from 1. Elements
// 1..3 are the width value, the height value and the glyph count; glyph k's image block starts
// at element (k - 1) * stride + 4, stride = floor((width + 8) / 8) * (height + 1) * 4 + 4.
// The stride counts elements while one block takes only `stride` bytes, so most of each slot
// stays zero.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "glyph_set.h"

// Every glyph must be a cell of exactly (width + 1) x (height + 1) pixels.
std::vector<std::uint8_t> encodeFontData(const GlyphSet& font);

// Reads any font data the intro could load; each glyph comes back in the size its own block
// header gives. `what` names the file in a refusal.
GlyphSet decodeFontData(std::span<const std::uint8_t> data, const std::string& what);
