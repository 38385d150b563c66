#pragma once
// The intro's own verdict on a picture or font file: its loaders, and the drawing that uses the
// file, run here off screen. A problem says what is wrong, what to change, and what the intro
// would do about it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "glyph_set.h"
#include "indexed_image.h"

struct AssetProblem {
    std::string fault;         // what is wrong with the file
    std::string change;        // what to change so that the intro takes it
    std::string introMessage;  // the error the intro stops with; empty where it goes on regardless
    std::string step;          // when the intro meets the fault, e.g. "when it loads the picture",
                               // or what it does instead where it goes on
};

// "NAME: FAULT; CHANGE (the intro stops with "MESSAGE" STEP)", on one line.
std::string describeProblem(const std::string& name, const AssetProblem& problem);

struct PictureVerdict {
    IndexedImage picture;  // the block as the intro puts it on the surface, when there is no problem
    std::optional<AssetProblem> problem;
};

// Loads the file into the 40000-byte picture buffer and puts it at (200, 100), as the intro does.
PictureVerdict checkPictureFile(const std::filesystem::path& file);

// The problem of a picture of this size that is too large for the picture buffer, if it is.
std::optional<AssetProblem> pictureBufferProblem(int width, int height);

struct FontVerdict {
    float widthValue = 0.0f;
    float heightValue = 0.0f;
    float glyphCount = 0.0f;
    GlyphSet letters;                    // glyphs A to Z, the ones the renderer draws (no problems)
    std::vector<AssetProblem> problems;  // in the order the intro meets them
};

// Loads the file as the intro loads its font, draws every credit item and a 20-letter line of
// every letter with it, and checks that every letter stays inside the credit band.
FontVerdict checkFontFile(const std::filesystem::path& file);
