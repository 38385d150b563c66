/*
 * Writes small PNG files through libpng, reads them back as one byte a sample, and builds the
 * palettes they use. Both writers copy the caller's samples, point a row table into the copy and
 * hand it with an open file to one shared encoder. Failures inside libpng come back as false; the
 * writers turn that into an exception, the reader into an empty optional.
 */
#include "png_fixture.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng leaves by longjmp on errors; every object with a destructor is made before the setjmp
// or belongs to the callers, so the jump skips none.
bool writePng(std::FILE* file, int width, int height, int bitDepth, int colourType,
              const std::vector<Colour>& palette, std::vector<png_bytep>& rows) {
    std::vector<png_color> entries;
    for (const Colour& c : palette) entries.push_back({c[0], c[1], c[2]});
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Returns 0 at first, then non-zero when a libpng error jumps back here. `png` and `info` are
    // not reassigned in between, so their values still hold for the clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes the chunks that precede the
    // pixels.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    png_write_info(png, info);
    // Rows hold one byte a pixel at each depth; libpng packs them while writing, so at depth 1
    // eight row bytes become one.
    if (bitDepth < 8) png_set_packing(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// On false, `picture` may be partly filled; readPng then drops it.
bool readInto(std::FILE* file, PngPicture& picture, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    picture.colourType = png_get_color_type(png, info);
    png_colorp entries = nullptr;
    int count = 0;
    // `entries` points into memory that `info` owns, so the colours are copied before the
    // structures are destroyed.
    if (png_get_PLTE(png, info, &entries, &count) != 0) {
        for (int i = 0; i < count; ++i)
            picture.palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
    }
    // Unpacks depths below 8 to one byte a pixel without scaling the values. The update call must
    // follow, or the row size would still be the packed one: 10 pixels at depth 1 take 2 bytes
    // packed, 10 unpacked.
    png_set_packing(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // Sized once, before the row pointers are taken: a later reallocation would leave them
    // dangling.
    picture.samples.assign(rowBytes * static_cast<std::size_t>(picture.height), 0);
    rows.resize(static_cast<std::size_t>(picture.height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = picture.samples.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The pointers do not own the rows: `samples` must outlive them, keep its size and hold height *
// rowBytes bytes.
std::vector<png_bytep> rowPointers(std::vector<std::uint8_t>& samples, int height, std::size_t rowBytes) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = samples.data() + y * rowBytes;
    return rows;
}

}  // namespace

void writeIndexedPng(const std::filesystem::path& path, int width, int height, int bitDepth,
                     const std::vector<Colour>& palette, const std::vector<std::uint8_t>& indices) {
    // libpng's row pointers are non-const, hence the copy.
    std::vector<std::uint8_t> samples = indices;
    std::vector<png_bytep> rows = rowPointers(samples, height, static_cast<std::size_t>(width));
    const File file(std::fopen(path.c_str(), "wb"));
    if (!file || !writePng(file.get(), width, height, bitDepth, PNG_COLOR_TYPE_PALETTE, palette, rows)) {
        throw std::runtime_error("cannot write the test picture " + path.string());
    }
}

void writeRgbPng(const std::filesystem::path& path, int width, int height,
                 const std::vector<std::uint8_t>& rgb) {
    std::vector<std::uint8_t> samples = rgb;
    std::vector<png_bytep> rows = rowPointers(samples, height, static_cast<std::size_t>(width) * 3);
    const File file(std::fopen(path.c_str(), "wb"));
    if (!file || !writePng(file.get(), width, height, 8, PNG_COLOR_TYPE_RGB, {}, rows)) {
        throw std::runtime_error("cannot write the test picture " + path.string());
    }
}

std::optional<PngPicture> readPng(const std::filesystem::path& path) {
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    PngPicture picture;
    std::vector<png_bytep> rows;
    if (!readInto(file.get(), picture, rows)) return std::nullopt;
    return picture;
}

std::vector<Colour> greyPalette(int count) {
    std::vector<Colour> palette;
    for (int i = 0; i < count; ++i) {
        // Spreads the greys evenly from 0 to 255: a count of 4 gives 0, 85, 170, 255. The max
        // avoids dividing by zero for a count of 1.
        const auto grey = static_cast<std::uint8_t>(i * 255 / std::max(1, count - 1));
        palette.push_back({grey, grey, grey});
    }
    return palette;
}

std::vector<Colour> gradientColours() {
    // Components are 6-bit, 0 to 63; eightBit turns 47 into 190 and 63 into 255.
    const int table[15][3] = {{47, 0, 0},  {35, 4, 4},   {24, 9, 9},   {16, 14, 14}, {9, 18, 18},
                              {5, 22, 22}, {2, 27, 27},  {1, 32, 32},  {2, 36, 36},  {5, 40, 40},
                              {9, 45, 45}, {16, 50, 50}, {24, 54, 54}, {35, 58, 58}, {47, 63, 63}};
    std::vector<Colour> colours;
    for (const auto& row : table) colours.push_back({eightBit(row[0]), eightBit(row[1]), eightBit(row[2])});
    colours.push_back({0, 0, 0});
    return colours;
}

std::vector<Colour> gradientThenGreys(int count) {
    std::vector<Colour> palette = gradientColours();
    palette.resize(static_cast<std::size_t>(std::min(count, 16)));
    // Entry i is grey i, so a count of 20 adds 16 to 19; up to 256 entries the greys stay
    // distinct.
    for (int i = 16; i < count; ++i) {
        const auto grey = static_cast<std::uint8_t>(i);
        palette.push_back({grey, grey, grey});
    }
    return palette;
}
