#pragma once
// PNG files for the asset tool's tests, written and read with libpng directly, so that what the
// tool makes is checked against the library and not against the tool's own PNG code.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

using Colour = std::array<std::uint8_t, 3>;

// A 6-bit palette component as the tool puts it in a PNG.
inline std::uint8_t eightBit(int sixBit) { return static_cast<std::uint8_t>((sixBit * 255 + 31) / 63); }

struct PngPicture {
    int width = 0;
    int height = 0;
    int colourType = 0;                 // libpng's PNG_COLOR_TYPE_...
    std::vector<Colour> palette;        // for colour type PALETTE
    std::vector<std::uint8_t> samples;  // one index a pixel, or three bytes a pixel for RGB

    std::uint8_t index(int x, int y) const { return samples[static_cast<std::size_t>(y * width + x)]; }
};

// An indexed picture of `bitDepth` bits a pixel (1, 2, 4 or 8) with the given palette.
void writeIndexedPng(const std::filesystem::path& path, int width, int height, int bitDepth,
                     const std::vector<Colour>& palette, const std::vector<std::uint8_t>& indices);

void writeRgbPng(const std::filesystem::path& path, int width, int height,
                 const std::vector<std::uint8_t>& rgb);

// None when libpng cannot read the file.
std::optional<PngPicture> readPng(const std::filesystem::path& path);

// A palette of `count` distinct greys.
std::vector<Colour> greyPalette(int count);

// The fade-in's gradient, attributes 0 to 14, then black for attribute 15, in 8-bit components.
std::vector<Colour> gradientColours();

// The gradient's first `count` colours (all 16 when count is larger), then distinct greys
// that no pixel may use.
std::vector<Colour> gradientThenGreys(int count);
