#include "text/bitmap_font.h"

#include <bit>
#include <cstddef>
#include <new>

#include "display/memory_image_file.h"
#include "numeric/byte_order.h"
#include "numeric/error_stop.h"
#include "numeric/numeric_conventions.h"

namespace {

constexpr int bytesPerElement = 4;
// The first load only has to reach the header; this is all the room it gets.
constexpr int temporaryElements = 15000;

}  // namespace

bool BitmapFont::holds(int index) const { return index >= lowerBound() && index <= upperBound(); }

std::size_t BitmapFont::byteOffsetOf(int index, std::source_location where) const {
    if (!holds(index)) stopWithError(errors::subscriptOutOfRange, where);
    return static_cast<std::size_t>(index - lowerBound_) * bytesPerElement;
}

float BitmapFont::element(int index, std::source_location where) const {
    const std::size_t offset = byteOffsetOf(index, where);
    return byte_order::readLeFloat(bytes_, offset);
}

std::span<const std::uint8_t> BitmapFont::bytesFrom(int index, std::source_location where) const {
    return std::span<const std::uint8_t>(bytes_).subspan(byteOffsetOf(index, where));
}

void BitmapFont::reallocate(int upperBound, std::source_location where) {
    if (upperBound < 1 || upperBound > maxElements) stopWithError(errors::subscriptOutOfRange, where);
    // The old array goes first, as a re-dimension discards it before it asks for the new one.
    bytes_.clear();
    bytes_.shrink_to_fit();
    lowerBound_ = 1;
    try {
        bytes_.assign(static_cast<std::size_t>(upperBound) * bytesPerElement, 0);
    } catch (const std::bad_alloc&) {
        stopWithError(errors::outOfMemory, where);
    }
}

float glyphStride(float glyphWidth, float glyphHeight) {
    const auto bytesPerPlaneRow = static_cast<float>(floorToInt((glyphWidth + 8.0f) / 8.0f));
    return bytesPerPlaneRow * (glyphHeight + 1.0f) * 4.0f + 4.0f;
}

std::int16_t fontUpperBound(float glyphCount, float stride) { return roundToInt(glyphCount * stride + 4.0f); }

std::int16_t glyphStartElement(float glyphNumber, float stride) {
    return roundToInt(glyphNumber * stride - stride + 4.0f);
}

BitmapFont loadFont(const std::string& fileName) {
    float width = 0.0f;
    float height = 0.0f;
    float count = 0.0f;
    {
        // The header is not known yet: read the file into a fixed temporary to learn it. A file
        // with more data than the temporary is refused by the load.
        BitmapFont temporary;
        temporary.reallocate(temporaryElements);
        MemoryImageFile::load(fileName, temporary.storage());
        width = temporary.glyphWidth();
        height = temporary.glyphHeight();
        count = temporary.glyphCount();
    }
    const float stride = glyphStride(width, height);
    BitmapFont font;
    font.reallocate(fontUpperBound(count, stride));
    // The same file again, now into an array sized from its header; data past the array is
    // refused by the load.
    MemoryImageFile::load(fileName, font.storage());
    return font;
}
