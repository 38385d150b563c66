#pragma once
// The frames of chosen ticks as DIR/frame-000123.png.

#include <cstdint>
#include <filesystem>

#include "display/display_surface.h"
#include "indexed_png_encoder.h"

class FrameFiles {
public:
    // Creates the folder when it is missing; writes the frames of ticks every, 2 every, ...
    FrameFiles(const std::filesystem::path& folder, std::int64_t every);

    void onTick(std::int64_t tick, const DisplaySurface& surface);

    // "frame-000123.png"
    static std::string fileName(std::int64_t tick);

private:
    std::filesystem::path folder_;
    std::int64_t every_;
    IndexedPngEncoder encoder_;
};
