#pragma once
// The colours a viewer sees: the surface's 6-bit palette components widened to 8 bits.

#include <array>
#include <cstdint>

#include "display/display_surface.h"

struct Rgb8 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

using FramePalette = std::array<Rgb8, 16>;

// c * 255 / 63 rounded to nearest: 0 stays 0, 63 becomes 255.
constexpr std::uint8_t widenComponent(std::uint8_t sixBit) {
    return static_cast<std::uint8_t>((sixBit * 255 + 31) / 63);
}

inline FramePalette framePalette(const DisplaySurface::Palette& palette) {
    FramePalette result{};
    for (std::size_t i = 0; i < palette.size(); ++i)
        result[i] = {widenComponent(palette[i].red), widenComponent(palette[i].green),
                     widenComponent(palette[i].blue)};
    return result;
}
