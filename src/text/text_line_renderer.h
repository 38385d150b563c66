#pragma once
// One line of text in the bitmap font: a glyph per letter, a black box per space.

#include <string_view>

#include "text/bitmap_font.h"

class DisplaySurface;

void drawCentredLine(DisplaySurface& surface, const BitmapFont& font, std::string_view text, float y);
void drawTextAt(DisplaySurface& surface, const BitmapFont& font, float x0, float y, std::string_view text);
void drawGlyph(DisplaySurface& surface, float x, float y, const BitmapFont& font, float glyphNumber);
// Why a glyph the text needs is not in the font: the renderer draws the letters A to Z as glyphs 1
// to 26.
StopCause missingLetterCause(const BitmapFont& font);
// Runs body, the put of a glyph; a stop's cause names the font's file, and for a glyph past the
// font's count, the letters it lacks.
void explainGlyphStop(ErrorStop& stop, const BitmapFont& font, float glyphNumber);
template <typename Body>
void glyphPut(const BitmapFont& font, float glyphNumber, Body&& body) {
    try {
        body();
    } catch (ErrorStop& stop) {
        explainGlyphStop(stop, font, glyphNumber);
        throw;
    }
}
