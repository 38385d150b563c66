#pragma once
// Reads back the frames the capture tool writes: the header, the palette, the pixel indices one
// byte each, and the names of the chunks in file order.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct DecodedFrame {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> indices;  // width * height, row by row
    std::vector<std::string> chunks;

    std::uint8_t at(int x, int y) const { return indices[static_cast<std::size_t>(y * width + x)]; }
};

// None when the bytes are no PNG libpng can read.
std::optional<DecodedFrame> decodeFrame(std::span<const std::uint8_t> png);
std::optional<DecodedFrame> readFrameFile(const std::filesystem::path& path);

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
