// Putting planar image blocks (display/image_block.h holds their layout).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "display/display_surface.h"
#include "display/image_block.h"
#include "numeric/error_stop.h"
#include "numeric/file_causes.h"

namespace {

using image_block::headerBytes;

// An enum with a fixed underlying type can hold any 16-bit value, so a cast number such as 7 gets
// this far. The range test suffices because the named actions run from 0 to 4 without a gap.
bool knownAction(PutAction action) {
    const auto value = static_cast<std::int16_t>(action);
    return value >= static_cast<std::int16_t>(PutAction::Or) &&
           value <= static_cast<std::int16_t>(PutAction::Xor);
}

std::uint8_t combine(std::uint8_t surface, std::uint8_t block, PutAction action) {
    switch (action) {
        case PutAction::Or: return static_cast<std::uint8_t>(surface | block);
        case PutAction::And: return static_cast<std::uint8_t>(surface & block);
        // Subtracting from 15 flips all four bits of an attribute: 5 (0101) becomes 10 (1010).
        case PutAction::InvertedCopy: return static_cast<std::uint8_t>(15 - block);
        case PutAction::Copy: return block;
        case PutAction::Xor: return static_cast<std::uint8_t>(surface ^ block);
    }
    return surface;
}

}  // namespace

// Returns the first problem found, or an empty string when the block fits. Without a place, the
// screen tests are skipped and only emptiness and size count. held leaves out the header's bytes.
std::string image_block::unfitProblem(Size size, std::size_t held, std::optional<SurfacePixel> at) {
    const auto [w, h] = size;
    if (w < 1 || h < 1) return formatted("holds a picture of %d x %d pixels, which is empty", w, h);
    if (at) {
        // The room left from the corner to the edge: at column 600 a picture may be 40 pixels
        // wide.
        const int widest = DisplaySurface::width - at->x;
        const int highest = DisplaySurface::height - at->y;
        if (at->x < 0 || at->y < 0)
            return formatted("holds a picture put at column %d, row %d, outside the screen", at->x, at->y);
        if (w > widest)
            return formatted(
                "holds a picture %d pixels wide, too wide: at column %d the screen takes at most %d", w,
                at->x, widest);
        if (h > highest)
            return formatted("holds a picture %d rows high, too high: at row %d the screen takes at most %d",
                             h, at->y, highest);
    }
    // needed includes the header and held does not, so the header is taken off here and added back
    // to held in the message.
    if (const std::size_t needed = imageBlockBytes(w, h); needed - headerBytes > held)
        return formatted(
            "holds a picture of %d x %d pixels, whose %zu bytes are more than the %zu the intro reads it "
            "into",
            w, h, needed, held + headerBytes);
    return {};
}

void DisplaySurface::putBlock(PointI point, std::span<const std::uint8_t> block, PutAction action,
                              std::source_location where) {
    // Only the corner goes through the world window; the block keeps its own size in pixels.
    drawBlock(resolve(point, where), block, action, where);
}

void DisplaySurface::putBlock(PointF point, std::span<const std::uint8_t> block, PutAction action,
                              std::source_location where) {
    drawBlock(resolve(point, where), block, action, where);
}

void DisplaySurface::drawBlock(Pixel at, std::span<const std::uint8_t> block, PutAction action,
                               std::source_location where) {
    // The length must be tested before sizeOf reads the header.
    if (!knownAction(action) || block.size() < headerBytes) stopWithError(errors::illegalFunctionCall, where);
    const auto [blockWidth, blockHeight] = image_block::sizeOf(block);
    // A header that claims more rows than the buffer holds is refused rather than read past. The
    // file is named by the step that read the block.
    if (std::string problem =
            image_block::unfitProblem({blockWidth, blockHeight}, block.size() - headerBytes, at);
        !problem.empty())
        stopWithError(errors::illegalFunctionCall, contentCause("", std::move(problem)), where);
    const std::size_t planeRowBytes = image_block::planeRowBytes(blockWidth);
    const std::size_t bytesPerRow = image_block::rowBytes(blockWidth);

    const std::uint8_t* rowData = block.data() + headerBytes;
    for (int r = 0; r < blockHeight; ++r, rowData += bytesPerRow) {
        // The whole block is known to lie on the surface by now, so the loops write without
        // clipping or a test for each pixel.
        std::uint8_t* target = &pixels_[index(at.x, at.y + r)];
        for (int c = 0; c < blockWidth; ++c)
            target[c] = combine(target[c], image_block::attributeAt(rowData, planeRowBytes, c), action);
    }
    // markBox takes inclusive corners, hence the - 1: a block 16 wide at column 0 ends at 15 and
    // marks one span. At the right edge, column 640 would mark a span beyond the 40 of a row.
    changes_.markBox(at.x, at.y, at.x + blockWidth - 1, at.y + blockHeight - 1);
}
