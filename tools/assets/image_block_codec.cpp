#include "image_block_codec.h"

#include "asset_error.h"
#include "display/display_surface.h"
#include "numeric/byte_order.h"

namespace {

constexpr std::size_t headerSize = 4;
constexpr int planeCount = 4;

std::size_t bytesPerPlaneRow(int width) { return static_cast<std::size_t>((width + 7) / 8); }

std::uint8_t pixelBit(int x) { return static_cast<std::uint8_t>(0x80u >> (x % 8)); }

void encodePlaneRow(const IndexedImage& image, int y, int plane, std::vector<std::uint8_t>& block) {
    const std::size_t start = block.size();
    block.resize(start + bytesPerPlaneRow(image.width), 0);
    for (int x = 0; x < image.width; ++x) {
        if ((image.at(x, y) >> plane) & 1) block[start + static_cast<std::size_t>(x / 8)] |= pixelBit(x);
    }
}

void checkAttributes(const IndexedImage& image) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) > highestAttribute) {
                throw AssetError("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") has index " +
                                 std::to_string(image.at(x, y)) + "; only 0..15 are attributes");
            }
        }
    }
}

}  // namespace

std::size_t imageBlockSize(int width, int height) { return imageBlockBytes(width, height); }

std::vector<std::uint8_t> encodeImageBlock(const IndexedImage& image) {
    if (image.width < 1 || image.height < 1) throw AssetError("an image block needs at least one pixel");
    if (image.width > 0xFFFF || image.height > 0xFFFF)
        throw AssetError("an image block is at most 65535 pixels a side");
    checkAttributes(image);
    std::vector<std::uint8_t> block;
    block.reserve(imageBlockSize(image.width, image.height));
    byte_order::appendLe16(block, static_cast<std::uint16_t>(image.width));
    byte_order::appendLe16(block, static_cast<std::uint16_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        for (int plane = 0; plane < planeCount; ++plane) encodePlaneRow(image, y, plane, block);
    }
    return block;
}

IndexedImage decodeImageBlock(std::span<const std::uint8_t> bytes, const std::string& what) {
    if (bytes.size() < headerSize) throw AssetError(what + ": too short for an image block header");
    const int width = byte_order::readLe16(bytes, 0);
    const int height = byte_order::readLe16(bytes, 2);
    if (width == 0 || height == 0)
        throw AssetError(what + ": image block of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels is empty");
    const std::size_t size = imageBlockSize(width, height);
    if (size > bytes.size()) {
        throw AssetError(what + ": image block of " + std::to_string(width) + " x " + std::to_string(height) +
                         " needs " + std::to_string(size) + " bytes, only " + std::to_string(bytes.size()) +
                         " are there");
    }
    IndexedImage image(width, height);
    const std::size_t planeRow = bytesPerPlaneRow(width);
    std::size_t position = headerSize;
    for (int y = 0; y < height; ++y) {
        for (int plane = 0; plane < planeCount; ++plane, position += planeRow) {
            for (int x = 0; x < width; ++x) {
                if (bytes[position + static_cast<std::size_t>(x / 8)] & pixelBit(x)) {
                    image.set(x, y, static_cast<std::uint8_t>(image.at(x, y) | (1u << plane)));
                }
            }
        }
    }
    return image;
}
