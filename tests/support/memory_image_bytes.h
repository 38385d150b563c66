#pragma once
// Fonts' and pictures' files built byte by byte, for tests that need one the build did not make:
// the memory-image file around some data, and the image block inside a picture.

#include <cstddef>
#include <cstdint>
#include <vector>

// The header's size: FDh, segment, offset, the length field.
inline constexpr std::size_t memoryImageHeaderSize = 7;

// FDh, a segment and offset (whatever the maker's memory said; the loader ignores them), the
// length field, then the data.
std::vector<unsigned char> memoryImage(const std::vector<unsigned char>& data);
std::vector<unsigned char> memoryImage(const std::vector<unsigned char>& data, std::uint16_t lengthField);

// An image block: width and height, little-endian, then dataBytes zero bytes of planes.
std::vector<unsigned char> imageBlock(std::uint16_t width, std::uint16_t height, std::size_t dataBytes);
// The bytes of the four planes of a block of that size: each row of each plane a whole byte.
std::size_t planeBytes(std::size_t width, std::size_t height);
