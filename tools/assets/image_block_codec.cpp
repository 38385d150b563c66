/*
 * Converts between an IndexedImage and the bytes of an image block: a header with the size, then
 * rows whose attributes are spread over bit planes. Encoder and decoder use the same image_block
 * helpers for row positions, so both follow one layout. Input that does not fit the format raises
 * an AssetError before any pixel is converted.
 */
#include "image_block_codec.h"

#include "asset_error.h"

namespace {

// Stops at the first pixel out of range, going row by row from the top.
void checkAttributes(const IndexedImage& image) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) > image_block::highestAttribute) {
                throw AssetError("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") has index " +
                                 std::to_string(image.at(x, y)) + "; only 0..15 are attributes");
            }
        }
    }
}

}  // namespace

std::vector<std::uint8_t> encodeImageBlock(const IndexedImage& image) {
    if (image.width < 1 || image.height < 1) throw AssetError("an image block needs at least one pixel");
    if (image.width > image_block::longestSide || image.height > image_block::longestSide)
        throw AssetError("an image block is at most 65535 pixels a side");
    checkAttributes(image);
    std::vector<std::uint8_t> block(imageBlockBytes(image.width, image.height), 0);
    image_block::writeHeader(block, {image.width, image.height});
    const std::size_t planeRowBytes = image_block::planeRowBytes(image.width);
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* row = block.data() + image_block::rowStart(image.width, y);
        for (int x = 0; x < image.width; ++x)
            image_block::setAttribute(row, planeRowBytes, x, image.at(x, y));
    }
    return block;
}

IndexedImage decodeImageBlock(std::span<const std::uint8_t> bytes, const std::string& what) {
    // sizeOf reads the header, so its bytes must be known to exist first.
    if (bytes.size() < image_block::headerBytes)
        throw AssetError(what + ": too short for an image block header");
    const image_block::Size size = image_block::sizeOf(bytes);
    // An empty text means that the size fits. The check comes before the image is created, so a
    // size the data cannot hold costs no allocation.
    if (const std::string problem = image_block::unfitProblem(size, bytes.size() - image_block::headerBytes);
        !problem.empty())
        throw AssetError(what + ": " + problem);
    IndexedImage image(size.width, size.height);
    const std::size_t planeRowBytes = image_block::planeRowBytes(size.width);
    for (int y = 0; y < size.height; ++y) {
        const std::uint8_t* row = bytes.data() + image_block::rowStart(size.width, y);
        for (int x = 0; x < size.width; ++x) image.set(x, y, image_block::attributeAt(row, planeRowBytes, x));
    }
    return image;
}
