/*
 * Converts between indexed PNG bytes and an IndexedImage with libpng, working in memory in both
 * directions. readIndexedPng and encodeIndexedPng check their input, own the buffers and throw
 * AssetError, while decodePng and encodePng hold the libpng calls and report failure as false.
 * libpng leaves on an error by longjmp, which runs no destructors, so the objects that own memory
 * belong to the outer functions and the inner ones get references to them.
 */
#include "png_io.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>

#include "asset_error.h"
#include "output_file.h"
#include "png_callbacks.h"

namespace {

// Everything the decoder and encoder touch lives here, outside the setjmp frame.
struct PngContext {
    // A view only: the bytes behind it must stay alive and unmoved until decoding ends.
    std::span<const std::uint8_t> input;
    std::size_t readPosition = 0;
    // Set for encoding; a context used for decoding leaves it null.
    std::vector<std::uint8_t>* output = nullptr;
    char message[pngMessageCapacity] = {};
};

// Comparing the length with the bytes left avoids a sum that could overflow. png_error does not
// return, so a short input never reaches the memcpy.
void readFromContext(png_structp png, png_bytep destination, png_size_t length) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    if (context->input.size() - context->readPosition < length) png_error(png, "the file ends early");
    std::memcpy(destination, context->input.data() + context->readPosition, length);
    context->readPosition += length;
}

std::string colourTypeName(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return "grey";
        case PNG_COLOR_TYPE_GRAY_ALPHA: return "grey with alpha";
        case PNG_COLOR_TYPE_RGB: return "RGB";
        case PNG_COLOR_TYPE_RGB_ALPHA: return "RGBA";
        default: return "type " + std::to_string(colourType);
    }
}

// Filled by decodePng but owned by its caller, so the image and the row table are still destroyed
// normally after a jump out of libpng.
struct DecodedPng {
    int colourType = 0;
    IndexedImage image;
    std::vector<png_bytep> rows;
};

// Returns false with context.message set when libpng gives up on the file.
bool decodePng(PngContext& context, DecodedPng& decoded) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, keepPngErrorAndJump<PngContext>,
                                             ignorePngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 at first and a nonzero value when a libpng error jumps back here, so this
    // one block cleans up after errors in the calls below. png and info are not changed in
    // between, which keeps their values defined after the jump.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &context, readFromContext);
    png_read_info(png, info);
    decoded.colourType = png_get_color_type(png, info);
    // Another colour type is only noted: its pixels are not decoded, and readIndexedPng refuses
    // the file by that type.
    if (decoded.colourType == PNG_COLOR_TYPE_PALETTE) {
        decoded.image = IndexedImage(static_cast<int>(png_get_image_width(png, info)),
                                     static_cast<int>(png_get_image_height(png, info)));
        png_colorp entries = nullptr;
        int entryCount = 0;
        png_get_PLTE(png, info, &entries, &entryCount);
        for (int i = 0; i < entryCount; ++i)
            decoded.image.palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
        // Unpacks indices of 1, 2 or 4 bits to one byte each without scaling them, so a row fills
        // exactly width bytes, as the row pointers below assume. This has to be set before
        // png_read_update_info.
        png_set_packing(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        decoded.rows.resize(static_cast<std::size_t>(decoded.image.height));
        for (std::size_t y = 0; y < decoded.rows.size(); ++y) {
            decoded.rows[y] = decoded.image.pixels.data() + y * static_cast<std::size_t>(decoded.image.width);
        }
        png_read_image(png, decoded.rows.data());
        // Reads on to the end chunk, so a file cut off after its pixels is reported as well.
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool encodePng(PngContext& context, const IndexedImage& image, std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context,
                                              keepPngErrorAndJump<PngContext>, ignorePngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &context, appendPngOutput<PngContext>, flushNothing);
    // A palette of 16 entries still fits 4 bits, with 15 as the highest index; 17 entries need 8.
    const int bitDepth = image.palette.size() <= 16 ? 4 : 8;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 bitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // encodeIndexedPng has already refused palettes of more than 256 entries, which keeps the loop
    // inside this array.
    png_color entries[256];
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        entries[i] = {image.palette[i].red, image.palette[i].green, image.palette[i].blue};
    }
    png_set_PLTE(png, info, entries, static_cast<int>(image.palette.size()));
    png_write_info(png, info);
    // The rows hold one byte a pixel; at depth 4 this makes libpng pack two pixels into each byte
    // it writes.
    png_set_packing(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

IndexedImage readIndexedPng(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = readWholeFile(path, largestPng, "a PNG picture");
    const std::string name = path.string();
    if (bytes.empty()) throw AssetError(name + " is empty, not a PNG file");
    // The length is tested first because the signature comparison reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        throw AssetError(name + " is not a PNG file");
    PngContext context;
    context.input = bytes;
    DecodedPng decoded;
    if (!decodePng(context, decoded)) throw AssetError(name + " is a malformed PNG file: " + context.message);
    if (decoded.colourType != PNG_COLOR_TYPE_PALETTE) {
        throw AssetError(name + " is not an indexed PNG (colour type " + colourTypeName(decoded.colourType) +
                         "); save it with a palette");
    }
    // A member of a local is not moved implicitly on return, so without std::move the image would
    // be copied.
    return std::move(decoded.image);
}

std::vector<std::uint8_t> encodeIndexedPng(const IndexedImage& image) {
    if (image.width < 1 || image.height < 1) throw AssetError("cannot write an empty picture");
    if (image.palette.empty() || image.palette.size() > 256)
        throw AssetError("a PNG palette holds 1 to 256 colours");
    const auto highest = std::max_element(image.pixels.begin(), image.pixels.end());
    // Checking the largest index covers the whole picture: with 16 entries, 15 passes and 16 is
    // refused.
    if (*highest >= image.palette.size()) throw AssetError("a pixel index lies outside the palette");
    std::vector<std::uint8_t> encoded;
    PngContext context;
    context.output = &encoded;
    // libpng takes non-const row pointers but only reads them when writing.
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    auto* base = const_cast<std::uint8_t*>(image.pixels.data());
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = base + y * static_cast<std::size_t>(image.width);
    if (!encodePng(context, image, rows))
        throw AssetError(std::string("cannot encode the PNG: ") + context.message);
    return encoded;
}
