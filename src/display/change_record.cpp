// Taking the change record's spans for a platform to convert and upload.

#include <utility>

#include "display/change_record.h"

ChangedSpans ChangeRecord::takeTiles() {
    if (!marked_) return ChangedSpans{};
    const ChangedSpans taken = tiles_;
    tiles_ = ChangedSpans{};
    marked_ = false;
    return taken;
}

bool ChangeRecord::takePaletteChanged() { return std::exchange(paletteChanged_, false); }
