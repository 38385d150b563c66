#pragma once
// The intro's own verdict on a font file: its loader, and its renderer drawing the credits, run
// here off screen.

#include <filesystem>
#include <string>
#include <vector>

#include "asset_problem.h"
#include "glyph_set.h"

struct FontVerdict {
    float widthValue = 0.0f;
    float heightValue = 0.0f;
    float glyphCount = 0.0f;
    GlyphSet letters;                    // glyphs A to Z, the ones the renderer draws (no problems)
    std::vector<AssetProblem> problems;  // in the order the intro meets them
};

// Loads the file as the intro loads its font, draws every credit item and a 20-letter line of
// every letter with it, and checks that every letter stays inside the credit band.
// `credits` are the records drawn: those built into the tool (CreditsTable::ourRecords()), or a
// maker's own.
FontVerdict checkFontFile(const std::filesystem::path& file, const std::vector<std::string>& credits);
