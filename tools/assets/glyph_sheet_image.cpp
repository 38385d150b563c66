/*
 * Lays the glyphs of a font out on one framed sheet and enlarges pictures by whole factors. The
 * sheet starts filled with the frame attribute, and each cell is then cleared and drawn over it,
 * so the lines between cells are simply what stays uncovered.
 */
#include "glyph_sheet_image.h"

#include <algorithm>

namespace {

void copyInto(IndexedImage& sheet, const IndexedImage& glyph, int left, int top) {
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) sheet.set(left + x, top + y, glyph.at(x, y));
    }
}

void clearCell(IndexedImage& sheet, int left, int top, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) sheet.set(left + x, top + y, 0);
    }
}

}  // namespace

IndexedImage drawGlyphSheet(const GlyphSet& font) {
    // Starting at 1 keeps the cell size positive for a font with no glyphs, whose sheet is a
    // single frame pixel.
    int cellWidth = 1;
    int cellHeight = 1;
    for (const IndexedImage& glyph : font.glyphs) {
        cellWidth = std::max(cellWidth, glyph.width);
        cellHeight = std::max(cellHeight, glyph.height);
    }
    const int count = static_cast<int>(font.glyphs.size());
    const int columns = std::min(count, glyphSheetColumns);
    // Rounds up: 13 glyphs give 25 / 13 = 1 row, 14 give 26 / 13 = 2.
    const int rows = (count + glyphSheetColumns - 1) / glyphSheetColumns;
    IndexedImage sheet(columns * (cellWidth + 1) + 1, rows * (cellHeight + 1) + 1, glyphSheetFrameAttribute);
    for (int i = 0; i < count; ++i) {
        const int left = 1 + (i % glyphSheetColumns) * (cellWidth + 1);
        const int top = 1 + (i / glyphSheetColumns) * (cellHeight + 1);
        // A glyph smaller than the cell would otherwise have frame colour beside it.
        clearCell(sheet, left, top, cellWidth, cellHeight);
        copyInto(sheet, font.glyphs[static_cast<std::size_t>(i)], left, top);
    }
    return sheet;
}

IndexedImage scaledUp(const IndexedImage& image, int factor) {
    IndexedImage scaled(image.width * factor, image.height * factor);
    scaled.palette = image.palette;
    for (int y = 0; y < scaled.height; ++y) {
        // Integer division repeats each source pixel: with factor 3, x from 0 to 2 reads column 0.
        for (int x = 0; x < scaled.width; ++x) scaled.set(x, y, image.at(x / factor, y / factor));
    }
    return scaled;
}
