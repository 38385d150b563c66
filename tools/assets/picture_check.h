#pragma once
// The intro's own verdict on a picture file: its picture step, run here off screen.

#include <filesystem>
#include <optional>

#include "asset_problem.h"
#include "indexed_image.h"

struct PictureVerdict {
    IndexedImage picture;  // the block as the intro puts it on the surface, when there is no problem
    std::optional<AssetProblem> problem;
};

// Loads the file into the 40000-byte picture buffer and puts it at (200, 100), as the intro does.
PictureVerdict checkPictureFile(const std::filesystem::path& file);

// The problem of a picture of this size that is too large for the picture buffer, if it is.
std::optional<AssetProblem> pictureBufferProblem(int width, int height);
