/*
 * Writes the display of every n-th tick as a numbered PNG, each put in place through a temporary
 * file.
 */
#include "frame_files.h"

#include <cstdio>

#include "capture_error.h"
#include "replacing_file.h"

FrameFiles::FrameFiles(const std::filesystem::path& folder, std::int64_t every)
    : folder_(folder), every_(every) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        throw CaptureError("cannot make the frame folder " + folder.string() +
                           (error ? ": " + error.message() : ": something else has that name"));
}

std::string FrameFiles::fileName(std::int64_t tick) {
    char name[32];
    // Six digits are a minimum: tick 1234567 gets seven. The longest 64-bit value needs 31 bytes
    // with the terminator.
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(tick));
    return name;
}

void FrameFiles::onTick(std::int64_t tick, const DisplaySurface& surface) {
    // With every_ at 5, ticks 5 and 10 pass and 7 does not; zero would divide by zero.
    if (tick % every_ != 0) return;
    // png views the encoder's own buffer, so it must be written before the next encode.
    const auto png = encoder_.encode(surface.attributes(), DisplaySurface::width, DisplaySurface::height,
                                     framePalette(surface.palette()));
    writeReplacingFile(folder_ / fileName(tick), png);
}
