// Putting planar image blocks: a 4-byte header (width, height) and per row four plane rows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "display/display_surface.h"
#include "numeric/byte_order.h"
#include "numeric/error_stop.h"
#include "numeric/file_causes.h"

namespace {

constexpr std::size_t headerBytes = 4;
constexpr int planeCount = 4;

bool knownAction(PutAction action) {
    const auto value = static_cast<std::int16_t>(action);
    return value >= static_cast<std::int16_t>(PutAction::Or) &&
           value <= static_cast<std::int16_t>(PutAction::Xor);
}

std::uint8_t combine(std::uint8_t surface, std::uint8_t block, PutAction action) {
    switch (action) {
        case PutAction::Or: return static_cast<std::uint8_t>(surface | block);
        case PutAction::And: return static_cast<std::uint8_t>(surface & block);
        case PutAction::InvertedCopy: return static_cast<std::uint8_t>(15 - block);
        case PutAction::Copy: return block;
        case PutAction::Xor: return static_cast<std::uint8_t>(surface ^ block);
    }
    return surface;
}

// The attribute of pixel c of a row from its four plane rows, B bytes each.
std::uint8_t blockAttribute(const std::uint8_t* row, std::size_t bytesPerPlaneRow, int c) {
    const auto byte = static_cast<std::size_t>(c / 8);
    const int shift = 7 - c % 8;
    std::uint8_t attribute = 0;
    for (int plane = 0; plane < planeCount; ++plane) {
        const std::uint8_t bits = row[static_cast<std::size_t>(plane) * bytesPerPlaneRow + byte];
        attribute = static_cast<std::uint8_t>(attribute | (((bits >> shift) & 1) << plane));
    }
    return attribute;
}

// Why a block of w x h pixels, from a buffer of `held` bytes after its header, does not go at
// `at`: the first limit it breaks, in the order the put tests them. The file is named by the step
// that read the block.
std::optional<StopCause> unfitBlock(SurfacePixel at, int w, int h, std::size_t held) {
    const int widest = DisplaySurface::width - at.x;
    const int highest = DisplaySurface::height - at.y;
    std::string problem;
    if (w < 1 || h < 1)
        problem = formatted("holds a picture of %d x %d pixels, which is empty", w, h);
    else if (at.x < 0 || at.y < 0)
        problem = formatted("holds a picture put at column %d, row %d, outside the screen", at.x, at.y);
    else if (w > widest)
        problem =
            formatted("holds a picture %d pixels wide, too wide: at column %d the screen takes at most %d", w,
                      at.x, widest);
    else if (h > highest)
        problem = formatted("holds a picture %d rows high, too high: at row %d the screen takes at most %d",
                            h, at.y, highest);
    else if (const std::size_t needed = imageBlockBytes(w, h); needed - headerBytes > held)
        problem = formatted(
            "holds a picture of %d x %d pixels, whose %zu bytes are more than the %zu the intro "
            "reads it into",
            w, h, needed, held + headerBytes);
    if (problem.empty()) return std::nullopt;
    return contentCause("", std::move(problem));
}

}  // namespace

std::size_t imageBlockBytes(int width, int height) {
    return headerBytes +
           static_cast<std::size_t>(height) * planeCount * static_cast<std::size_t>((width + 7) / 8);
}

void DisplaySurface::putBlock(PointI point, std::span<const std::uint8_t> block, PutAction action,
                              std::source_location where) {
    drawBlock(resolve(point, where), block, action, where);
}

void DisplaySurface::putBlock(PointF point, std::span<const std::uint8_t> block, PutAction action,
                              std::source_location where) {
    drawBlock(resolve(point, where), block, action, where);
}

void DisplaySurface::drawBlock(Pixel at, std::span<const std::uint8_t> block, PutAction action,
                               std::source_location where) {
    if (!knownAction(action) || block.size() < headerBytes) stopWithError(errors::illegalFunctionCall, where);
    const int blockWidth = byte_order::readLe16(block, 0);
    const int blockHeight = byte_order::readLe16(block, 2);
    // A header that claims more rows than the buffer holds is refused rather than read past.
    if (auto cause = unfitBlock(at, blockWidth, blockHeight, block.size() - headerBytes))
        stopWithError(errors::illegalFunctionCall, std::move(*cause), where);
    const auto bytesPerPlaneRow = static_cast<std::size_t>((blockWidth + 7) / 8);
    const std::size_t bytesPerRow = planeCount * bytesPerPlaneRow;

    const std::uint8_t* rowData = block.data() + headerBytes;
    for (int r = 0; r < blockHeight; ++r, rowData += bytesPerRow) {
        std::uint8_t* target = &pixels_[index(at.x, at.y + r)];
        for (int c = 0; c < blockWidth; ++c)
            target[c] = combine(target[c], blockAttribute(rowData, bytesPerPlaneRow, c), action);
    }
    changes_.markBox(at.x, at.y, at.x + blockWidth - 1, at.y + blockHeight - 1);
}
