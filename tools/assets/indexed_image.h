#pragma once
// A picture of palette indices, one byte per pixel, rows top to bottom: the form every asset
// passes through between its file formats.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/shown_colour.h"

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height indices
    std::vector<Rgb8> palette;         // the colours the indices stand for

    IndexedImage() = default;
    IndexedImage(int w, int h, std::uint8_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    std::uint8_t at(int x, int y) const { return pixels[offset(x, y)]; }
    void set(int x, int y, std::uint8_t index) { pixels[offset(x, y)] = index; }

private:
    std::size_t offset(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    }
};
