#pragma once
// The intro's own verdict on a picture file: its picture step, run here off screen.

#include <filesystem>
#include <optional>
#include <string>

#include "asset_problem.h"
#include "indexed_image.h"

struct PictureVerdict {
    IndexedImage picture;  // the block as the intro puts it on the surface, when there is no problem
    std::optional<AssetProblem> problem;
};

// Loads the file into the 40000-byte picture buffer and puts it at (200, 100), as the intro does.
PictureVerdict checkPictureFile(const std::filesystem::path& file);

// What the intro's put says of a block of this size: given room for all of it (its shape alone),
// or in the intro's picture buffer.
std::optional<AssetProblem> pictureShapeProblem(int width, int height);
std::optional<AssetProblem> pictureBufferProblem(int width, int height);
// What a maker can do about a picture of this width that the picture buffer cannot hold.
std::string fewerRowsAdvice(int width);
