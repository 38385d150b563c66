#pragma once
// A font drawn as one picture to look at: the glyphs in rows of up to 13, each in its own cell,
// the cells framed by one-pixel lines so that a glyph's black pixels can be told from the gap.
// Glyph i (from 0) has its top-left pixel at (1 + (i % 13) * (W + 1), 1 + (i / 13) * (H + 1)),
// W and H being the largest glyph width and height.

#include "glyph_set.h"
#include "indexed_image.h"

inline constexpr int glyphSheetColumns = 13;
// Grey while the credits run, so the frame shows but does not compete with the letters.
inline constexpr std::uint8_t glyphSheetFrameAttribute = 8;

IndexedImage drawGlyphSheet(const GlyphSet& font);

// Each pixel becomes a factor x factor square, for looking at small pictures.
IndexedImage scaledUp(const IndexedImage& image, int factor);
