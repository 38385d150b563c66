/*
 * Converts between a GlyphSet and the bytes of a font file, in both directions through the same
 * arithmetic. glyphStride gives the distance between glyphs and glyphOffset turns it into a byte
 * position, so the writer and the reader agree on where each block lies. Both leave the blocks
 * themselves to the image block codec and refuse unusable input with an AssetError.
 */
#include "font_file.h"

#include <cmath>

#include "asset_error.h"
#include "image_block_codec.h"
#include "numeric/byte_order.h"
#include "numeric/numeric_conventions.h"
#include "text/bitmap_font.h"

namespace {

constexpr std::size_t elementSize = 4;
constexpr std::size_t headerElements = 3;
// The intro first loads a font into a temporary to read its header: a font is at most that long.
constexpr std::size_t largestData = std::size_t{BitmapFont::firstLoadElements} * elementSize;

// Byte offset in the data of element `element` (numbered from 1) where glyph k starts.
std::size_t glyphOffset(int k, float stride) {
    // With width 7 and height 15 the stride is 1 * 16 * 4 + 4 = 68 elements, so glyph 1 starts at
    // element 4, byte 12, and glyph 2 at element 72, byte 284.
    const std::int32_t element =
        roundToInt32(static_cast<long double>(static_cast<float>(k - 1) * stride + 4.0f));
    return static_cast<std::size_t>(element - 1) * elementSize;
}

bool isWholeNumberIn(float value, float lowest, float highest) {
    return std::isfinite(value) && value >= lowest && value <= highest && std::floor(value) == value;
}

}  // namespace

std::vector<std::uint8_t> encodeFontData(const GlyphSet& font) {
    const auto width = static_cast<float>(font.widthValue);
    const auto height = static_cast<float>(font.heightValue);
    const float stride = glyphStride(width, height);
    const auto count = static_cast<int>(font.glyphs.size());
    // Elements 1 to count * stride + 4, the array the intro sizes from the header.
    const std::size_t size = glyphOffset(count + 1, stride) + elementSize;
    // For 26 cells of 8 x 16 pixels the size is 1772 elements, 7088 bytes. It is compared before
    // the buffer is allocated.
    if (size > largestData) {
        throw AssetError("the font data would take " + std::to_string(size) +
                         " bytes; the intro loads at most " + std::to_string(largestData));
    }
    // The zero fill supplies the gaps between blocks, which the loop below does not write.
    std::vector<std::uint8_t> data(size, 0);
    byte_order::writeLeFloat(data, 0, width);
    byte_order::writeLeFloat(data, 4, height);
    byte_order::writeLeFloat(data, 8, static_cast<float>(count));
    for (int k = 1; k <= count; ++k) {
        const IndexedImage& glyph = font.glyphs[static_cast<std::size_t>(k - 1)];
        // The stride comes from the header's cell size, so a glyph of another size would not match
        // the slot laid out for it.
        if (glyph.width != font.cellWidth() || glyph.height != font.cellHeight()) {
            throw AssetError("glyph " + std::to_string(k) + " is not " + std::to_string(font.cellWidth()) +
                             " x " + std::to_string(font.cellHeight()) + " pixels");
        }
        const std::vector<std::uint8_t> block = encodeImageBlock(glyph);
        std::copy(block.begin(), block.end(),
                  data.begin() + static_cast<std::ptrdiff_t>(glyphOffset(k, stride)));
    }
    return data;
}

GlyphSet decodeFontData(std::span<const std::uint8_t> data, const std::string& what) {
    if (data.size() < headerElements * elementSize)
        throw AssetError(what + " is too short for a font header");
    const float width = byte_order::readLeFloat(data, 0);
    const float height = byte_order::readLeFloat(data, 4);
    const float count = byte_order::readLeFloat(data, 8);
    if (!isWholeNumberIn(width, 0.0f, 65535.0f) || !isWholeNumberIn(height, 0.0f, 65535.0f)) {
        throw AssetError(what + ": the font's width and height values must be whole numbers from 0 to 65535");
    }
    if (!isWholeNumberIn(count, 1.0f, static_cast<float>(BitmapFont::maxElements)))
        throw AssetError(what + ": the glyph count must be 1 to " + std::to_string(BitmapFont::maxElements));
    GlyphSet font;
    font.widthValue = static_cast<int>(width);
    font.heightValue = static_cast<int>(height);
    const float stride = glyphStride(width, height);
    // Glyphs lie in ascending order, so checking where the last one starts in wide arithmetic
    // keeps every offset below within the data.
    const double lastStart = (static_cast<double>(count) - 1.0) * static_cast<double>(stride) * elementSize;
    // This leaves out the 12 header bytes, so it is the looser test: 26 glyphs with stride 68 give
    // 25 * 68 * 4 = 6800, while the last one starts at byte 6812. The exact offset is checked in
    // the loop.
    if (lastStart >= static_cast<double>(data.size())) {
        throw AssetError(what + ": glyph " + std::to_string(static_cast<int>(count)) +
                         " would start past the data's " + std::to_string(data.size()) + " bytes");
    }
    for (int k = 1; k <= static_cast<int>(count); ++k) {
        const std::size_t offset = glyphOffset(k, stride);
        const std::string glyphName = what + " glyph " + std::to_string(k);
        if (offset >= data.size()) {
            throw AssetError(glyphName + " starts at byte " + std::to_string(offset) + ", past the data's " +
                             std::to_string(data.size()) + " bytes");
        }
        // The span runs to the end of the data, not of the slot, because a block's own header
        // decides its size, which may differ from the cell.
        font.glyphs.push_back(decodeImageBlock(data.subspan(offset), glyphName));
    }
    return font;
}
