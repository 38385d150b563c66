#include "indexed_png_encoder.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "capture_error.h"
#include "png_callbacks.h"

namespace {

struct EncoderContext {
    std::vector<std::uint8_t>* output = nullptr;
    char message[pngMessageCapacity] = {};
};

// Eight attributes (one per byte) into four bytes of two pixels each, the left pixel in the high
// nibble, with word-wide shifts instead of eight byte operations.
void packEight(const std::uint8_t* source, std::uint8_t* target) {
    std::uint64_t pixels = 0;
    std::memcpy(&pixels, source, sizeof pixels);
    pixels &= 0x0F0F0F0F0F0F0F0FULL;
    // Little-endian: byte 2i is pixel 2i, byte 2i+1 pixel 2i+1. Pair them in the even bytes...
    std::uint64_t pairs = ((pixels << 4) | (pixels >> 8)) & 0x00FF00FF00FF00FFULL;
    // ...then close the gaps between the even bytes.
    pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFULL;
    pairs = (pairs | (pairs >> 16)) & 0x00000000FFFFFFFFULL;
    const auto packed = static_cast<std::uint32_t>(pairs);
    std::memcpy(target, &packed, sizeof packed);
}

void describeImage(png_structp png, png_infop info, int width, int height, const FramePalette& palette) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = png_color{palette[i].red, palette[i].green, palette[i].blue};
    png_set_PLTE(png, info, colours, 16);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    // The frames are long runs of one attribute: run-length matching finds nearly all the
    // compression of a full search in a fraction of the time.
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_buffer_size(png, 1 << 16);
}

// Returns false with context.message set when libpng gives up.
bool writePng(EncoderContext& context, std::uint8_t* packed, std::size_t rowBytes, int width, int height,
              const FramePalette& palette) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context,
                                              keepPngErrorAndJump<EncoderContext>, ignorePngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &context, appendPngOutput<EncoderContext>, flushNothing);
    describeImage(png, info, width, height, palette);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, packed + static_cast<std::size_t>(y) * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void IndexedPngEncoder::packRows(std::span<const std::uint8_t> attributes, int width, int height) {
    const auto columns = static_cast<std::size_t>(width);
    const std::size_t rowBytes = (columns + 1) / 2;
    packed_.resize(rowBytes * static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        const std::uint8_t* source = attributes.data() + y * columns;
        std::uint8_t* target = packed_.data() + y * rowBytes;
        std::size_t x = 0;
        for (; x + 8 <= columns; x += 8) packEight(source + x, target + x / 2);
        for (; x + 1 < columns; x += 2)
            target[x / 2] = static_cast<std::uint8_t>((source[x] & 0x0Fu) << 4 | (source[x + 1] & 0x0Fu));
        if (x < columns) target[x / 2] = static_cast<std::uint8_t>((source[x] & 0x0Fu) << 4);
    }
}

std::span<const std::uint8_t> IndexedPngEncoder::encode(std::span<const std::uint8_t> attributes, int width,
                                                        int height, const FramePalette& palette) {
    if (width <= 0 || height <= 0 ||
        attributes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw CaptureError("a frame of " + std::to_string(attributes.size()) + " pixels is not " +
                           std::to_string(width) + " x " + std::to_string(height));
    packRows(attributes, width, height);
    output_.clear();
    EncoderContext context;
    context.output = &output_;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 1) / 2;
    if (!writePng(context, packed_.data(), rowBytes, width, height, palette))
        throw CaptureError(std::string("cannot encode a frame as PNG: ") + context.message);
    return output_;
}
