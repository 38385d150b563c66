/*
 * Checks the capture tool's output formats byte by byte: palette widening, four-bit indexed PNG
 * frames and sixteen-bit mono WAV sound. Pictures make a round trip, encoded from a made-up
 * pattern and palette and then read back by the test support's decoder, so sizes, indices, colours
 * and chunk order can be compared. WAV bytes are not decoded but read at their fixed offsets. Size
 * checks that later reads depend on are ASSERTs, which end the test before a bad access.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "frame_palette.h"
#include "indexed_png_encoder.h"
#include "support/png_reader.h"
#include "wav_encoder.h"

namespace {

TEST(FramePalette, WidensSixBitComponentsToTheNearestEightBitValue) {
    // Nearest means v * 255 / 63 rounded: 32 gives 129.5 and so 130, where cutting off the
    // fraction would give 129.
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0, 0},    {1, 4},    {31, 125},
                                                           {32, 130}, {62, 251}, {63, 255}};
    for (const auto& [six, eight] : cases) EXPECT_EQ(shownComponent(six), eight) << int{six};
}

TEST(FramePalette, KeepsEachComponentInItsPlace) {
    DisplaySurface::Palette palette{};
    // Three different values, so a swap of red, green or blue shows.
    palette[3] = Rgb6{63, 0, 32};
    const FramePalette widened = framePalette(palette);
    EXPECT_EQ(widened[3], (Rgb8{255, 0, 130}));
    EXPECT_EQ(widened[0], (Rgb8{0, 0, 0}));
}

class IndexedPngEncoderTest : public ::testing::Test {
protected:
    // Every attribute in turn, so each nibble position meets each value.
    static std::vector<std::uint8_t> pattern(int width, int height) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
        // The i / 5 term breaks the tie between position and value: with i * 7 alone an even index
        // would only ever get an even value. Index 5 gives 35 + 1 = 36, so 4.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 5) % 16);
        return pixels;
    }
    static FramePalette rainbow() {
        FramePalette palette{};
        // Each component follows its own formula, so a shifted entry or swapped component shows:
        // entry 5 is 80, 250, 15.
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i),
                          static_cast<std::uint8_t>(i * 3)};
        return palette;
    }
    IndexedPngEncoder encoder;
};

TEST_F(IndexedPngEncoderTest, FrameDecodesToTheSameAttributesAndPalette) {
    // Odd widths leave half a byte over in each row: 7 pixels of 4 bits fill 3.5 bytes. One
    // encoder takes all three sizes, largest first, so anything kept from a bigger frame would
    // show in a smaller one.
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{7, 3}, std::pair{1, 1}}) {
        const auto pixels = pattern(width, height);
        const auto bytes = encoder.encode(pixels, width, height, rainbow());
        const auto frame = decodeFrame(bytes);
        ASSERT_TRUE(frame) << width << "x" << height;
        EXPECT_EQ(frame->width, width);
        EXPECT_EQ(frame->height, height);
        EXPECT_EQ(frame->colourType, 3);  // palette
        EXPECT_EQ(frame->bitDepth, 4);
        EXPECT_EQ(frame->indices, pixels) << width << "x" << height;
        ASSERT_EQ(frame->palette.size(), 16u);
        for (std::size_t i = 0; i < 16; ++i) {
            const Rgb8 expected = rainbow()[i];
            EXPECT_EQ(frame->palette[i],
                      (std::array<std::uint8_t, 3>{expected.red, expected.green, expected.blue}));
        }
    }
}

TEST_F(IndexedPngEncoderTest, WritesNoChunkThatCouldDifferBetweenEqualFrames) {
    const auto pixels = pattern(640, 480);
    const auto encoded = encoder.encode(pixels, 640, 480, rainbow());
    const std::vector<std::uint8_t> first(encoded.begin(), encoded.end());
    // A separate encoder, so equal bytes cannot come from state kept in the first.
    IndexedPngEncoder other;
    const auto second = other.encode(pixels, 640, 480, rainbow());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin(), second.end()));
    const auto frame = decodeFrame(second);
    ASSERT_TRUE(frame);
    // The header, the palette, the image data in one or more pieces, the end: nothing else.
    ASSERT_GE(frame->chunks.size(), 4u);
    EXPECT_EQ(frame->chunks[0], "IHDR");
    EXPECT_EQ(frame->chunks[1], "PLTE");
    EXPECT_EQ(frame->chunks.back(), "IEND");
    // Starts after the palette and stops before the last chunk; a time or text chunk in between
    // fails here.
    for (std::size_t i = 2; i + 1 < frame->chunks.size(); ++i) EXPECT_EQ(frame->chunks[i], "IDAT") << i;
}

TEST_F(IndexedPngEncoderTest, RefusesPixelsThatDoNotFillTheSize) {
    // Ten pixels are too few for 4 x 3 = 12 and too many for 0 x 0.
    const std::vector<std::uint8_t> pixels(10);
    EXPECT_ANY_THROW(encoder.encode(pixels, 4, 3, rainbow()));
    EXPECT_ANY_THROW(encoder.encode(pixels, 0, 0, rainbow()));
}

std::uint32_t littleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    // Goes from the highest byte down, so the byte at the lowest offset ends up lowest: 80 BB 00
    // 00 becomes 0xBB80, 48000.
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

TEST(WavEncoder, HeaderDescribesSixteenBitMonoAndTheSamplesFollowLittleEndian) {
    const std::vector<std::int16_t> samples{0, 1, -1, 32767, -32768};
    const auto bytes = encodeWav(samples, 48000);
    ASSERT_EQ(bytes.size(), wavHeaderBytes + 2 * samples.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out its own eight leading bytes: 44 + 10 - 8 = 46 here.
    EXPECT_EQ(littleEndian(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(littleEndian(bytes, 16, 4), 16u);
    EXPECT_EQ(littleEndian(bytes, 20, 2), 1u);  // PCM
    EXPECT_EQ(littleEndian(bytes, 22, 2), 1u);  // one channel
    EXPECT_EQ(littleEndian(bytes, 24, 4), 48000u);
    // Bytes per second: 48000 samples of two bytes.
    EXPECT_EQ(littleEndian(bytes, 28, 4), 96000u);
    EXPECT_EQ(littleEndian(bytes, 32, 2), 2u);
    EXPECT_EQ(littleEndian(bytes, 34, 2), 16u);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(littleEndian(bytes, 40, 4), 10u);
    const std::vector<std::uint8_t> data(bytes.begin() + 44, bytes.end());
    EXPECT_EQ(data, (std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80}));
}

TEST(WavEncoder, NoSoundIsAHeaderAlone) {
    const auto bytes = encodeWav({}, 48000);
    ASSERT_EQ(bytes.size(), wavHeaderBytes);
    EXPECT_EQ(littleEndian(bytes, 40, 4), 0u);
}

}  // namespace
