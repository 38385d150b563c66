#pragma once
// How the palette shows on a display of 8-bit components: each 6-bit component c becomes
// (c * 255 + 31) / 63, the nearest 8-bit level (0 stays 0, 63 becomes 255).

#include <cstdint>

struct Rgb8 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

constexpr std::uint8_t shownComponent(int sixBit) {
    return static_cast<std::uint8_t>((sixBit * 255 + 31) / 63);
}
