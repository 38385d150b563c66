// The asset tool's codec of image blocks against the layout written out on its own, and its
// refusals of a block no put takes, in the put's words.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "asset_error.h"
#include "image_block_codec.h"
#include "support/layout_reference.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every attribute in turn, so that each plane's bit is set and clear at each bit of a byte.
std::vector<std::uint8_t> attributeRun(int width, int height) {
    std::vector<std::uint8_t> indices;
    for (int i = 0; i < width * height; ++i)
        indices.push_back(static_cast<std::uint8_t>((i * 7 + i / 3) % 16));
    return indices;
}

IndexedImage imageOf(int width, int height, const std::vector<std::uint8_t>& indices) {
    IndexedImage image(width, height);
    image.pixels = indices;
    return image;
}

TEST(ImageBlockCodec, EncodesAndDecodesTheLayout) {
    const struct {
        int width;
        int height;
    } cases[] = {{1, 1}, {7, 2}, {8, 3}, {9, 2}, {17, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const std::vector<std::uint8_t> indices = attributeRun(c.width, c.height);
        const Bytes expected = reference::imageBlock(c.width, c.height, indices);
        EXPECT_EQ(encodeImageBlock(imageOf(c.width, c.height, indices)), expected);
        // Inside a longer buffer, with the spare bits of each plane row's last byte set.
        Bytes longer = expected;
        const std::size_t planeRow = reference::planeRowBytes(c.width);
        if (c.width % 8 != 0)
            for (std::size_t at = reference::blockHeaderSize + planeRow - 1; at < expected.size();
                 at += planeRow)
                longer[at] = static_cast<std::uint8_t>(longer[at] | (0xFF >> (c.width % 8)));
        longer.insert(longer.end(), {0xFF, 0xFF});
        const IndexedImage decoded = decodeImageBlock(longer, "block");
        EXPECT_EQ(decoded.width, c.width);
        EXPECT_EQ(decoded.height, c.height);
        EXPECT_EQ(decoded.pixels, indices);
    }
}

TEST(ImageBlockCodec, RefusesWhatNoPutTakesInThePutsWords) {
    Bytes twoByTwo = reference::imageBlock(2, 2, {1, 2, 3, 4});
    twoByTwo.pop_back();
    const struct {
        Bytes bytes;
        std::string refusal;
    } cases[] = {
        {{2, 0, 1}, "glyph A: too short for an image block header"},
        {{0, 0, 1, 0, 0xFF}, "glyph A: holds a picture of 0 x 1 pixels, which is empty"},
        {{3, 0, 0, 0}, "glyph A: holds a picture of 3 x 0 pixels, which is empty"},
        {twoByTwo,
         "glyph A: holds a picture of 2 x 2 pixels, whose 12 bytes are more than the 11 the intro reads it "
         "into"},
        {{0xFF, 0xFF, 0xFF, 0xFF},
         "glyph A: holds a picture of 65535 x 65535 pixels, whose 2147450884 bytes are more than the 4 the "
         "intro reads it into"},
    };
    for (const auto& c : cases) {
        try {
            decodeImageBlock(c.bytes, "glyph A");
            ADD_FAILURE() << "decoded: " << c.refusal;
        } catch (const AssetError& error) {
            EXPECT_EQ(std::string(error.what()), c.refusal);
        }
    }
}

}  // namespace
