#include "display/picture_step.h"

#include <optional>

#include "display/memory_image_file.h"
#include "numeric/byte_order.h"
#include "numeric/error_stop.h"

namespace {

// Why the block does not go onto the surface at the picture's place: the first limit it breaks.
std::optional<StopCause> blockCause(const std::vector<std::uint8_t>& block, const std::string& fileName) {
    const int w = byte_order::readLe16(block, 0);
    const int h = byte_order::readLe16(block, 2);
    const int widest = DisplaySurface::width - picturePosition.x;
    const int highest = DisplaySurface::height - picturePosition.y;
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    const std::string advice = "make it again with zarizuda-assets picture";
    if (w < 1 || h < 1)
        return StopCause{fileName, "holds a picture of " + size + " pixels, which is empty", advice};
    if (w > widest)
        return StopCause{fileName,
                         "holds a picture " + std::to_string(w) + " pixels wide, too wide: at column " +
                             std::to_string(picturePosition.x) + " the screen takes at most " +
                             std::to_string(widest),
                         advice};
    if (h > highest)
        return StopCause{fileName,
                         "holds a picture " + std::to_string(h) + " rows high, too high: at row " +
                             std::to_string(picturePosition.y) + " the screen takes at most " +
                             std::to_string(highest),
                         advice};
    const std::size_t needed = static_cast<std::size_t>(h) * 4 * static_cast<std::size_t>((w + 7) / 8) + 4;
    return StopCause{fileName,
                     "holds a picture of " + size + " pixels, whose " + std::to_string(needed) +
                         " bytes are more than the " + std::to_string(pictureBufferBytes) +
                         " the intro reads it into",
                     advice};
}

}  // namespace

void putPicture(DisplaySurface& surface, std::vector<std::uint8_t>& pictureBuffer,
                const std::string& fileName) {
    surface.floodFill(PointI{1, 1}, 15, -1);
    pictureBuffer.assign(pictureBufferBytes, 0);
    MemoryImageFile::load(fileName, pictureBuffer);
    withCause([&] { surface.putBlock(picturePosition, pictureBuffer, PutAction::Copy); },
              [&](const std::string&) { return blockCause(pictureBuffer, fileName); });
}
