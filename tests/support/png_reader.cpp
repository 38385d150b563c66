/*
 * Decodes a PNG held in memory with libpng and lists its chunk names by walking the same bytes
 * separately. libpng pulls its input through readFromContext, and an error at any point jumps back
 * into decodeInto, which frees libpng's structures and reports failure. The chunk walk runs only
 * after a successful decode.
 */
#include "support/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The position never passes the input's end; the unsigned subtraction in readFromContext depends
// on that.
struct ReadContext {
    std::span<const std::uint8_t> input;
    std::size_t position = 0;
};

// libpng requires that an error handler does not return, so this one jumps to the setjmp in
// decodeInto.
void failRead(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

void readFromContext(png_structp png, png_bytep destination, png_size_t length) {
    auto* context = static_cast<ReadContext*>(png_get_io_ptr(png));
    // png_error does not come back, so the copy below runs only when enough bytes are left.
    if (context->input.size() - context->position < length) png_error(png, "short");
    std::memcpy(destination, context->input.data() + context->position, length);
    context->position += length;
}

// The chunk names straight from the bytes, so a chunk libpng would pass over silently shows too.
std::vector<std::string> chunkNames(std::span<const std::uint8_t> png) {
    std::vector<std::string> names;
    // The first chunk follows the 8-byte signature.
    std::size_t at = 8;
    while (at + 8 <= png.size()) {
        const std::uint32_t length = std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
                                     std::uint32_t{png[at + 2]} << 8 | std::uint32_t{png[at + 3]};
        names.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        // Besides its data a chunk has 4 bytes of length, 4 of name and 4 of checksum. An IHDR of
        // 13 bytes at 8 puts the next chunk at 33.
        at += 12 + std::size_t{length};
    }
    return names;
}

// The frame and the row pointers belong to the caller, so a jump out of libpng skips no vector's
// destructor.
bool decodeInto(ReadContext& context, DecodedFrame& frame, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failRead, ignoreWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // An error in a later libpng call lands here with a non-zero result, and both structures are
    // freed.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &context, readFromContext);
    png_read_info(png, info);
    frame.width = static_cast<int>(png_get_image_width(png, info));
    frame.height = static_cast<int>(png_get_image_height(png, info));
    frame.bitDepth = png_get_bit_depth(png, info);
    frame.colourType = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0)
        for (int i = 0; i < count; ++i)
            frame.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    if (frame.bitDepth < 8) png_set_packing(png);  // one index per byte
    // Brings the row size up to date with the packing asked for above; the buffer below is sized
    // from it.
    png_read_update_info(png, info);
    frame.indices.resize(png_get_rowbytes(png, info) * static_cast<std::size_t>(frame.height));
    rows.resize(static_cast<std::size_t>(frame.height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = frame.indices.data() + y * png_get_rowbytes(png, info);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

std::optional<DecodedFrame> decodeFrame(std::span<const std::uint8_t> png) {
    ReadContext context{png, 0};
    DecodedFrame frame;
    std::vector<png_bytep> rows;
    // After a failure the frame may be half filled, so it is dropped.
    if (!decodeInto(context, frame, rows)) return std::nullopt;
    frame.chunks = chunkNames(png);
    return frame;
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    // A file that cannot be opened gives no bytes, which decodeFrame then turns into none.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<DecodedFrame> readFrameFile(const std::filesystem::path& path) {
    const auto bytes = readBytes(path);
    return decodeFrame(bytes);
}
