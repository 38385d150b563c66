#pragma once
// A font as the asset tool sees it: the header's width and height values (a glyph cell is
// width + 1 by height + 1 pixels) and glyphs 1..count in order, glyph 1 being the letter A.

#include <vector>

#include "indexed_image.h"

struct GlyphSet {
    int widthValue = 0;
    int heightValue = 0;
    std::vector<IndexedImage> glyphs;

    int cellWidth() const { return widthValue + 1; }
    int cellHeight() const { return heightValue + 1; }
};
