// Taking the change record's spans for a platform to convert and upload.

#include <utility>

#include "display/change_record.h"

DirtyTiles ChangeRecord::takeTiles() {
    if (!marked_) return DirtyTiles{};
    const DirtyTiles taken = tiles_;
    tiles_ = DirtyTiles{};
    marked_ = false;
    return taken;
}

bool ChangeRecord::takePaletteChanged() { return std::exchange(paletteChanged_, false); }
