/*
 * Turns palette indices into PNG bytes in memory. For 4-bit pictures packFourBitRows first makes
 * the rows, which the caller then hands to writeIndexedPng in an IndexedPngPicture. That function
 * checks sizes and palette before write drives libpng, whose callbacks share one WriterContext. A
 * libpng error jumps back into write, which frees the structures and returns false, and only then
 * is it thrown as ToolError.
 */
#include "indexed_png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "png_callbacks.h"
#include "tool_error.h"

namespace {

// Given to libpng both as error pointer and as output pointer. The message is a fixed array, so
// keeping it needs no allocation.
struct WriterContext {
    std::vector<std::uint8_t>* output = nullptr;
    char message[pngMessageCapacity] = {};
};

// Eight indices (one a byte) into four bytes of two pixels each, the left pixel in the high
// nibble, with word-wide shifts instead of eight byte operations.
void packEight(const std::uint8_t* source, std::uint8_t* target) {
    // memcpy puts no alignment demand on source or target, which start at any byte of a row.
    std::uint64_t pixels = 0;
    std::memcpy(&pixels, source, sizeof pixels);
    // Drops the high nibble of each index, so 0x13 counts as 3 and cannot spill into its
    // neighbour.
    pixels &= 0x0F0F0F0F0F0F0F0FULL;
    // Little-endian: byte 2i is pixel 2i, byte 2i+1 pixel 2i+1. Pair them in the even bytes...
    std::uint64_t pairs = ((pixels << 4) | (pixels >> 8)) & 0x00FF00FF00FF00FFULL;
    // ...then close the gaps between the even bytes.
    pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFULL;
    // Pixels 1 to 8 give 0x0078005600340012 after pairing, 0x0000785600003412 after the first
    // closing step and 0x78563412 here, stored as bytes 12 34 56 78 in hex.
    pairs = (pairs | (pairs >> 16)) & 0x00000000FFFFFFFFULL;
    const auto packed = static_cast<std::uint32_t>(pairs);
    std::memcpy(target, &packed, sizeof packed);
}

// Runs after write's setjmp, since these calls can jump, and before png_write_info, which writes
// the header and palette set here.
void describe(png_structp png, png_infop info, const IndexedPngPicture& picture, PngEffort effort) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 picture.bitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Room for the 256 colours that writeIndexedPng allows at most. As a plain array it has no
    // destructor that a jump would skip.
    png_color colours[256];
    for (std::size_t i = 0; i < picture.palette.size(); ++i)
        colours[i] = png_color{picture.palette[i].red, picture.palette[i].green, picture.palette[i].blue};
    png_set_PLTE(png, info, colours, static_cast<int>(picture.palette.size()));
    if (effort == PngEffort::Fastest) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 1);
        // Long runs of one index: run-length matching finds nearly all the compression of a
        // full search in a fraction of the time.
        png_set_compression_strategy(png, Z_RLE);
        // 65536 bytes, so the compressed data leaves in fewer and larger pieces.
        png_set_compression_buffer_size(png, 1 << 16);
    }
}

// Returns false with context.message set when libpng gives up.
bool write(WriterContext& context, const IndexedPngPicture& picture, PngEffort effort) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context,
                                              keepPngErrorAndJump<WriterContext>, ignorePngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // Errors in the libpng calls below land here. png and info are not changed after setjmp, so
    // both are still valid for freeing. Keep objects with destructors out of the code below,
    // because the jump would skip them.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &context, appendPngOutput<WriterContext>, flushNothing);
    describe(png, info, picture, effort);
    png_write_info(png, info);
    // Divides without remainder, and never by zero, because writeIndexedPng has checked the height
    // and the total size.
    const std::size_t rowBytes = picture.rows.size() / static_cast<std::size_t>(picture.height);
    // libpng takes non-const rows but only reads them when writing.
    auto* rows = const_cast<std::uint8_t*>(picture.rows.data());
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, rows + static_cast<std::size_t>(y) * rowBytes);
    // Without an info structure no further optional chunks follow the picture data.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// Expects width * height indices in pixels. The vector is resized, so one that is passed again can
// reuse its storage.
void packFourBitRows(std::span<const std::uint8_t> pixels, int width, int height,
                     std::vector<std::uint8_t>& packed) {
    const auto columns = static_cast<std::size_t>(width);
    // Rounds up for an odd width: 13 pixels take 7 bytes.
    const std::size_t rowBytes = (columns + 1) / 2;
    packed.resize(rowBytes * static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        const std::uint8_t* source = pixels.data() + y * columns;
        std::uint8_t* target = packed.data() + y * rowBytes;
        std::size_t x = 0;
        // With 13 columns this fills bytes 0 to 3 from pixels 0 to 7, the pair loop fills bytes 4
        // and 5, and pixel 12 goes into the high nibble of byte 6 with a zero low nibble. x stays
        // even throughout, so x / 2 is exact.
        for (; x + 8 <= columns; x += 8) packEight(source + x, target + x / 2);
        for (; x + 1 < columns; x += 2)
            target[x / 2] = static_cast<std::uint8_t>((source[x] & 0x0Fu) << 4 | (source[x + 1] & 0x0Fu));
        if (x < columns) target[x / 2] = static_cast<std::uint8_t>((source[x] & 0x0Fu) << 4);
    }
}

void writeIndexedPng(const IndexedPngPicture& picture, PngEffort effort, std::vector<std::uint8_t>& output) {
    const std::size_t rowBytes = picture.bitDepth == 4 ? (static_cast<std::size_t>(picture.width) + 1) / 2
                                                       : static_cast<std::size_t>(picture.width);
    // Width and height are tested first, so a rowBytes computed from a negative width never
    // decides anything.
    if (picture.width < 1 || picture.height < 1 || (picture.bitDepth != 4 && picture.bitDepth != 8) ||
        picture.rows.size() != rowBytes * static_cast<std::size_t>(picture.height))
        throw ToolError("a picture of " + std::to_string(picture.rows.size()) + " bytes is not " +
                        std::to_string(picture.width) + " x " + std::to_string(picture.height) + " at " +
                        std::to_string(picture.bitDepth) + " bits a pixel");
    if (picture.palette.empty() || picture.palette.size() > 256)
        throw ToolError("a PNG palette holds 1 to 256 colours");
    // Cleared only after the checks, so a refused picture leaves the previous bytes in place.
    output.clear();
    WriterContext context;
    context.output = &output;
    if (!write(context, picture, effort))
        throw ToolError(std::string("cannot encode the PNG: ") + context.message);
}
