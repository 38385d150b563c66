// Draws the desktop icon from our picture: the picture in a square, its black (attribute 15,
// where the intro's dots show through) and the square's margins clear, averaged down to the
// icon's size. Usage: zarizuda-icon PICTURE.png SIZE OUT.png

#include <png.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "asset_error.h"
#include "png_io.h"

namespace {

// Has to stay equal to openingAttribute in marble_slab.h, the index paintMarbleSlab leaves
// wherever there is no stone.
constexpr std::uint8_t clearAttribute = 15;

struct Rgba {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;
};

// Integer means only: the icon is the same on every machine.
int meanOf(long long sum, long long count) {
    // Adding half the count rounds to the nearest whole number: one shown pixel of two gives (255
    // + 1) / 2 = 128. A count of 0, a cell with nothing shown in it, yields 0 instead of a
    // division by zero.
    return count == 0 ? 0 : static_cast<int>((sum + count / 2) / count);
}

// The picture is centred in a square as wide as its longer edge: 320 x 240 gives side 320, left 0
// and top 40. The result holds four bytes per pixel, row by row, the layout writeRgbaPng points
// its rows into.
std::vector<std::uint8_t> iconPixels(const IndexedImage& picture, int size) {
    const int side = std::max(picture.width, picture.height);
    const int left = (side - picture.width) / 2;
    const int top = (side - picture.height) / 2;
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            long long red = 0, green = 0, blue = 0, shown = 0, all = 0;
            // One cell's end is the next cell's start, so no source pixel is missed or counted
            // twice even when the sizes do not divide: side 320 and size 48 give rows 0..5, then
            // 6..12.
            for (int sy = y * side / size; sy < (y + 1) * side / size; ++sy) {
                for (int sx = x * side / size; sx < (x + 1) * side / size; ++sx) {
                    // Counted before the skips below, so margins and clear pixels lower the alpha
                    // but leave the colour sums alone.
                    ++all;
                    const int px = sx - left;
                    const int py = sy - top;
                    if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                    const std::uint8_t index = picture.at(px, py);
                    if (index == clearAttribute) continue;
                    const Rgb8 colour = picture.palette.at(index);
                    red += colour.red;
                    green += colour.green;
                    blue += colour.blue;
                    ++shown;
                }
            }
            // Colours are divided by the shown pixels only, which keeps edges from darkening, and
            // alpha by all of them: 9 shown of 36 gives 64.
            for (const int value :
                 {meanOf(red, shown), meanOf(green, shown), meanOf(blue, shown), meanOf(shown * 255, all)})
                rgba.push_back(static_cast<std::uint8_t>(value));
        }
    }
    return rgba;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void writeRgbaPng(const std::string& path, int size, std::vector<std::uint8_t>& rgba) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) throw AssetError(path + ": cannot be written");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Filled before setjmp, because a longjmp over a live destructor is undefined behaviour.
    std::vector<png_bytep> rows;
    for (int y = 0; y < size; ++y) rows.push_back(rgba.data() + static_cast<std::size_t>(y * size * 4));
    // setjmp returns 0 at first and non-zero when libpng jumps back here on an error, so failed
    // allocation and failed encoding share one clean-up.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw AssetError(path + ": the icon could not be encoded");
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: zarizuda-icon PICTURE.png SIZE OUT.png\n";
        return 2;
    }
    try {
        const int size = std::stoi(argv[2]);
        std::vector<std::uint8_t> rgba = iconPixels(readIndexedPng(argv[1]), size);
        writeRgbaPng(argv[3], size, rgba);
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "zarizuda-icon: " << failure.what() << '\n';
        return 1;
    }
}
