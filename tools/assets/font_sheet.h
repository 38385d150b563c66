#pragma once
// The font's editable source: a text file that draws every glyph as rows of characters.
//
//   ; a comment (blank lines are ignored too)
//   font width 7 height 15          the header values; cells are 8 x 16 characters
//   legend . 0                      which character stands for which attribute (0..15)
//   legend # 9
//   glyph A                         glyph 1; glyphs A to Z in order, the letters the renderer draws
//   ..###...                        then height + 1 rows of width + 1 characters
//
// Trailing spaces and carriage returns are ignored, so a space is never a legend character.

#include <string>
#include <string_view>

#include "glyph_set.h"

// `sourceName` prefixes every refusal, with the line number where it applies.
GlyphSet parseFontSheet(std::string_view text, const std::string& sourceName);
