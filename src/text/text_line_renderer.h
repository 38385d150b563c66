#pragma once
// One line of text in the bitmap font: a glyph per letter, a black box per space.

#include <string_view>

#include "text/bitmap_font.h"

class DisplaySurface;

void drawCentredLine(DisplaySurface& surface, const BitmapFont& font, std::string_view text, float y);
void drawTextAt(DisplaySurface& surface, const BitmapFont& font, float x0, float y, std::string_view text);
void drawGlyph(DisplaySurface& surface, float x, float y, const BitmapFont& font, float glyphNumber);
