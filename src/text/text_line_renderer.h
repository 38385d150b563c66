#pragma once
// One line of text in the bitmap font: a glyph per letter, a black box per space.

#include <string_view>

#include "text/bitmap_font.h"

struct Runtime;

void drawCentredLine(Runtime& runtime, std::string_view text, float y);
void drawTextAt(Runtime& runtime, float x0, float y, std::string_view text);
void drawGlyph(Runtime& runtime, float x, float y, const BitmapFont& font, float glyphNumber);
