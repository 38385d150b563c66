/*
 * Writes the surface as a PNG at every chosen tick and remembers the names in written_. After the
 * last tick, removeEarlierFrames deletes the files that have a frame name but are not in that set.
 * fileName and isFrameName must agree on the form of a name, or old frames would be missed.
 */
#include "frame_files.h"

#include <algorithm>
#include <cstdio>

#include "capture_error.h"
#include "output_writer.h"

FrameFiles::FrameFiles(const std::filesystem::path& folder, std::int64_t every)
    : folder_(folder), every_(every) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        throw CaptureError("cannot make the frame folder " + folder.string() +
                           (error ? ": " + error.message() : ": something else has that name"));
}

std::string FrameFiles::fileName(std::int64_t tick) {
    // Enough for any 64-bit tick: 6 + 20 + 4 characters and the final zero make 31.
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(tick));
    return name;
}

bool FrameFiles::isFrameName(std::string_view name) {
    constexpr std::string_view prefix = "frame-";
    constexpr std::string_view suffix = ".png";
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Six is a minimum, as in fileName: tick 1234567 has seven digits.
    return digits.size() >= 6 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Call it after the last onTick; files without a frame name are left alone.
void FrameFiles::removeEarlierFrames() {
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        if (isFrameName(name) && !written_.contains(name)) {
            std::error_code error;
            // remove also returns false when the file is already gone, which is no failure; only a
            // set error is.
            if (!std::filesystem::remove(entry.path(), error) && error)
                throw CaptureError("cannot remove the earlier frame " + entry.path().string() + ": " +
                                   error.message());
        }
    }
}

void FrameFiles::onTick(std::int64_t tick, const DisplaySurface& surface) {
    // With every_ at 50 this passes ticks 50, 100, 150; it must not be 0.
    if (tick % every_ != 0) return;
    const auto png = encoder_.encode(surface.attributes(), DisplaySurface::width, DisplaySurface::height,
                                     framePalette(surface.palette()));
    const std::string name = fileName(tick);
    TemporaryOutput frame(folder_ / name);
    frame.write(png);
    frame.commit();
    // Added after the commit, so a frame whose writing threw does not count as written.
    written_.insert(name);
}
