#pragma once
// The picture step: fill the surface with the background, load "mermer.bsv" into the picture
// buffer and put its block at (200, 100). The palette is black at this point, so nothing shows.

#include <cstdint>
#include <string>
#include <vector>

#include "display/display_surface.h"
#include "numeric/error_stop.h"
#include "numeric/run_files.h"

inline constexpr const char* pictureFileName = run_files::picture;
inline constexpr std::size_t pictureBufferBytes = 10000 * 4;
// Where the picture's top-left pixel goes: the block must fit the surface from here.
inline constexpr PointI picturePosition{200, 100};

void putPicture(DisplaySurface& surface, std::vector<std::uint8_t>& pictureBuffer,
                const std::string& fileName = pictureFileName);
