#include "text/bitmap_font.h"

#include <cstddef>
#include <new>

#include "display/memory_image_file.h"
#include "numeric/byte_order.h"
#include "numeric/error_stop.h"
#include "numeric/file_causes.h"
#include "numeric/numeric_conventions.h"

namespace {

constexpr int bytesPerElement = 4;
constexpr int temporaryElements = BitmapFont::firstLoadElements;
constexpr std::string_view makeFont = makeFontAgain;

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
    FontHeader header;
    float &width = header.width, &height = header.height, &count = header.count;
    // Each step that can stop names the file and, once read, the header's values.
    {
        // The header is not known yet: read the file into a fixed temporary to learn it. A file
        // with more data than the temporary is refused by the load.
        BitmapFont temporary;
        temporary.reallocate(temporaryElements);
        loadingFont(fileName, header, [&] { MemoryImageFile::load(fileName, temporary.storage()); });
        width = temporary.glyphWidth();
        height = temporary.glyphHeight();
        count = temporary.glyphCount();
    }
    const float stride = loadingFont(fileName, header, [&] { return glyphStride(width, height); });
    BitmapFont font(fileName);
    loadingFont(fileName, header, [&] { font.reallocate(fontUpperBound(count, stride)); });
    // The same file again, now into an array sized from its header; data past the array is
    // refused by the load.
    loadingFont(fileName, header, [&] { MemoryImageFile::load(fileName, font.storage()); });
    return font;
}

void explainFontStop(ErrorStop& stop, const std::string& fileName, const FontHeader& header) {
    const std::string_view message = stop.message();
    if (!stop.cause() && (message == errors::overflow || message == errors::subscriptOutOfRange)) {
        const std::string problem =
            message == errors::overflow
                ? formatted(
                      "its header's glyph width %g, height %g and count %g are not numbers the intro can "
                      "compute with",
                      double{header.width}, double{header.height}, double{header.count})
                : formatted(
                      "its header's glyph width %g, height %g and count %g make no font of 1 to %d elements",
                      double{header.width}, double{header.height}, double{header.count},
                      BitmapFont::maxElements);
        stop.addCause({fileName, problem, std::string(makeFont)});
    }
    stop.nameFile(fileName);
    // Once the header is read, the only room the load has is the one the header's count makes.
    if (header.count != 0.0f && message == errors::badFileMode)
        stop.adviseOnContent("make the count in its header the number of glyphs it holds");
    stop.adviseOnContent(makeFont);
}
