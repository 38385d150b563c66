// Gathering the change marks into the spans and tiles a platform converts and uploads.

#include <cstddef>
#include <cstring>
#include <utility>

#include "display/change_record.h"

namespace {

// Eight marks of 0 or 1, one a byte, as eight bits, the first mark the lowest bit: the product
// moves mark i to bit 56 + i, and no two partial products meet there.
std::uint64_t packMarks(const std::uint8_t* marks) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, marks, sizeof bytes);
    return (bytes * 0x0102040810204080ull) >> 56;
}

}  // namespace

DirtyTiles ChangeRecord::tiles() const {
    constexpr auto marksPerRow = static_cast<std::size_t>(DirtyTiles::columns);
    static_assert(marksPerRow % 8 == 0);
    DirtyTiles tiles;
    if (!marked_) return tiles;
    const std::uint8_t* marks = marks_.data();
    for (std::uint64_t& bits : tiles.spanBits) {
        for (std::size_t column = 0; column < marksPerRow; column += 8) {
            bits |= packMarks(marks + column) << column;
        }
        marks += marksPerRow;
    }
    return tiles;
}

DirtyTiles ChangeRecord::takeTiles() {
    const DirtyTiles taken = tiles();
    if (marked_) marks_.fill(0);
    marked_ = false;
    return taken;
}

bool ChangeRecord::takePaletteChanged() { return std::exchange(paletteChanged_, false); }
