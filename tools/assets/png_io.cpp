/*
 * Converts between indexed PNG files and IndexedImage. Reading loads the whole file into memory,
 * lets decodePng feed it to libpng through readFromContext, and only then decides from the
 * declared size and colour type whether to refuse it. libpng reports errors by jumping back to the
 * setjmp in decodePng, so the objects being filled belong to readIndexedPng and are destroyed
 * normally. Encoding checks the image first and then passes its rows to the shared writer.
 */
#include "png_io.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>

#include "asset_error.h"
#include "display/display_surface.h"
#include "display/picture_step.h"
#include "indexed_png_writer.h"
#include "output_file.h"
#include "png_callbacks.h"

namespace {

// Everything the decoder and encoder touch lives here, outside the setjmp frame.
struct PngContext {
    // A view only: the file's bytes must outlive the decoding.
    std::span<const std::uint8_t> input;
    std::size_t readPosition = 0;
    char message[pngMessageCapacity] = {};
};

void readFromContext(png_structp png, png_bytep destination, png_size_t length) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    // readPosition never passes the input's size, so the subtraction cannot wrap. png_error does
    // not return; it jumps out of this function, and the copy below is not reached.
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

struct DecodedPng {
    int colourType = 0;
    IndexedImage image;
    // Pointers into image.pixels, one for each row; the pixels must not be reallocated while
    // libpng writes through them.
    std::vector<png_bytep> rows;
};

// What the header declares, looked at before anything is decoded: a picture of more pixels than
// the whole screen is never shown, and one of 100000 x 100000 would not fit in memory. One within
// that is decoded, and the picture's own check says what of it the intro cannot take.
constexpr int pictureRoomWidth = DisplaySurface::width - picturePosition.x;
constexpr int pictureRoomHeight = DisplaySurface::height - picturePosition.y;

struct DeclaredSize {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool canBeShown() const {
        // Multiplied in 64 bits, because 100000 x 100000 is 10000000000 and would wrap in 32 bits
        // to a smaller number that might pass.
        return std::uint64_t{width} * height <=
               std::uint64_t{DisplaySurface::width} * std::uint64_t{DisplaySurface::height};
    }
};

// Returns false with context.message set when libpng gives up on the file.
bool decodePng(PngContext& context, DecodedPng& decoded, DeclaredSize& declared) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, keepPngErrorAndJump<PngContext>,
                                             ignorePngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 when first called and nonzero when a libpng error jumps back here. Both
    // pointers are set before it and left alone until they are destroyed, so they are still valid
    // for the cleanup after a jump.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &context, readFromContext);
    png_read_info(png, info);
    decoded.colourType = png_get_color_type(png, info);
    declared = {png_get_image_width(png, info), png_get_image_height(png, info)};
    // Other pictures are left undecoded, yet the function still returns true: the header was
    // readable, and readIndexedPng uses it to say why the picture is refused.
    if (decoded.colourType == PNG_COLOR_TYPE_PALETTE && declared.canBeShown()) {
        decoded.image = IndexedImage(static_cast<int>(png_get_image_width(png, info)),
                                     static_cast<int>(png_get_image_height(png, info)));
        png_colorp entries = nullptr;
        int entryCount = 0;
        png_get_PLTE(png, info, &entries, &entryCount);
        for (int i = 0; i < entryCount; ++i)
            decoded.image.palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
        // Spreads indices of 1, 2 or 4 bits to one byte each without scaling them, so that a row
        // fills exactly `width` bytes. This and the interlace setting must be made before
        // png_read_update_info, which puts them into effect.
        png_set_packing(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        decoded.rows.resize(static_cast<std::size_t>(decoded.image.height));
        for (std::size_t y = 0; y < decoded.rows.size(); ++y) {
            decoded.rows[y] = decoded.image.pixels.data() + y * static_cast<std::size_t>(decoded.image.width);
        }
        png_read_image(png, decoded.rows.data());
        // Reads on to the end of the file, so that an error in the chunks after the pixels also
        // counts as malformed.
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

IndexedImage readIndexedPng(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = readWholeFile(path, largestPng, "a PNG picture");
    const std::string name = path.string();
    if (bytes.empty()) throw AssetError(name + " is empty, not a PNG file");
    // png_sig_cmp looks at eight bytes, so a shorter file has to be turned away first.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        throw AssetError(name + " is not a PNG file");
    PngContext context;
    context.input = bytes;
    DecodedPng decoded;
    DeclaredSize declared;
    if (!decodePng(context, decoded, declared))
        throw AssetError(name + " is a malformed PNG file: " + context.message);
    // The size is judged before the colour type, so an RGB picture that is also too large is
    // refused for its size.
    if (!declared.canBeShown())
        throw AssetError(
            name + ": is " + std::to_string(declared.width) + " x " + std::to_string(declared.height) +
            " pixels, more than the whole screen holds; the intro " + "shows a picture of at most " +
            std::to_string(pictureRoomWidth) + " x " + std::to_string(pictureRoomHeight) + " pixels");
    if (decoded.colourType != PNG_COLOR_TYPE_PALETTE) {
        throw AssetError(name + " is not an indexed PNG (colour type " + colourTypeName(decoded.colourType) +
                         "); save it with a palette");
    }
    // The move is spelled out because a member of a local object would otherwise be copied on
    // return.
    return std::move(decoded.image);
}

std::vector<std::uint8_t> encodeIndexedPng(const IndexedImage& image) {
    if (image.width < 1 || image.height < 1) throw AssetError("cannot write an empty picture");
    if (image.palette.empty() || image.palette.size() > 256)
        throw AssetError("a PNG palette holds 1 to 256 colours");
    const auto highest = std::max_element(image.pixels.begin(), image.pixels.end());
    // The size check above means there should be at least one pixel to dereference. A palette of
    // 16 colours admits index 15 and refuses 16, which also guarantees that indices fit the
    // four-bit form below.
    if (*highest >= image.palette.size()) throw AssetError("a pixel index lies outside the palette");
    // 4 bits a pixel for up to 16 colours, 8 otherwise.
    const bool fourBits = image.palette.size() <= 16;
    // Declared out here because the writer receives only a view of it, which must stay valid until
    // writeIndexedPng returns.
    std::vector<std::uint8_t> packed;
    if (fourBits) packFourBitRows(image.pixels, image.width, image.height, packed);
    std::vector<std::uint8_t> encoded;
    writeIndexedPng(
        {image.width, image.height, fourBits ? 4 : 8, image.palette,
         fourBits ? std::span<const std::uint8_t>(packed) : std::span<const std::uint8_t>(image.pixels)},
        PngEffort::Smallest, encoded);
    return encoded;
}
