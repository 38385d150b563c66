#pragma once
// The frames of chosen ticks as DIR/frame-000123.png. Once the run is over, the folder holds this
// run's frames only: those of an earlier, longer run would be taken for its own.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "display/display_surface.h"
#include "indexed_png_encoder.h"

class FrameFiles {
public:
    // Creates the folder when it is missing; writes the frames of ticks every, 2 every, ...
    FrameFiles(const std::filesystem::path& folder, std::int64_t every);

    void onTick(std::int64_t tick, const DisplaySurface& surface);

    // Removes the frames in the folder that this run did not write.
    void removeEarlierFrames();

    // "frame-000123.png"
    static std::string fileName(std::int64_t tick);
    // A name as fileName makes it: frame-, at least six digits, .png.
    static bool isFrameName(std::string_view name);

private:
    std::filesystem::path folder_;
    std::int64_t every_;
    IndexedPngEncoder encoder_;
    std::set<std::string> written_;
};
