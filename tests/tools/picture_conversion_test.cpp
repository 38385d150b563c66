// png2bsv and bsv2png: indexed pictures to image blocks in memory-image files and back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <png.h>

#include "asset_tool_runner.h"
#include "png_fixture.h"
#include "support/layout_reference.h"
#include "support/temporary_directory.h"

namespace {

// Has the tool turn indexed PNG pictures into image blocks and blocks into PNG pictures, and
// compares the results with the reference layout and with palettes written out by hand.
// PictureRoundTrip goes there and back and expects the same indices. PictureByColour reorders the
// palette, so that a pixel's attribute has to come from its colour, and checks the refusals too.
// The PicturePreview tests start from blocks they build themselves and look at the palette, size
// and pixels of the PNG. Each test has a temporary directory of its own.
struct PictureCase {
    const char* name;
    int width;
    int height;
    int bitDepth;
    int paletteSize;
};
// Test listings show the case by its name.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// Every index the palette allows (up to 15) turns up, at positions that differ between planes.
std::vector<std::uint8_t> patternIndices(int width, int height, int paletteSize) {
    // A palette of 256 entries is held to the 16 attributes, and one of 2 keeps the indices at 0
    // and 1, all that one bit per pixel can store.
    const int limit = std::min(paletteSize, 16);
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            indices.push_back(static_cast<std::uint8_t>((x * 7 + y * 3 + x * y) % limit));
    }
    return indices;
}

class PictureRoundTrip : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureRoundTrip, BlockIsPlanarAndConvertsBackToTheSameIndices) {
    const PictureCase& c = GetParam();
    const TemporaryDirectory dir;
    const std::vector<std::uint8_t> indices = patternIndices(c.width, c.height, c.paletteSize);
    writeIndexedPng(dir / "in.png", c.width, c.height, c.bitDepth, gradientThenGreys(c.paletteSize), indices);

    const ToolRun toBlock = runAssets({"png2bsv", (dir / "in.png").string(), (dir / "out.bsv").string()});
    ASSERT_EQ(toBlock.exitStatus, 0) << toBlock.errors;
    const std::vector<std::uint8_t> file = dir.read("out.bsv");
    const std::vector<std::uint8_t> block = reference::imageBlock(c.width, c.height, indices);
    // Seven header bytes come before the block. At 320 x 240 the block has 4 + 40 * 4 * 240 =
    // 38404 bytes: its own header, then four planes of 40 bytes for each row. That still fits the
    // 16-bit length checked below.
    ASSERT_EQ(file.size(), 7 + block.size());
    EXPECT_EQ(file[0], 0xFD);
    EXPECT_EQ(reference::le16At(file, 5), block.size());
    EXPECT_EQ(reference::memoryImageData(file), block);

    const ToolRun toPng = runAssets({"bsv2png", (dir / "out.bsv").string(), (dir / "back.png").string()});
    ASSERT_EQ(toPng.exitStatus, 0) << toPng.errors;
    const auto back = readPng(dir / "back.png");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->colourType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(back->width, c.width);
    ASSERT_EQ(back->height, c.height);
    // The way back writes 16 palette entries whatever the source had, be it 2 or 256.
    EXPECT_EQ(back->palette.size(), 16u);
    EXPECT_EQ(back->samples, indices);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureRoundTrip,
                         ::testing::Values(PictureCase{"OnePixel", 1, 1, 8, 16},
                                           PictureCase{"NineWideLeavesSpareBits", 9, 3, 4, 16},
                                           PictureCase{"TwoColoursAtOneBit", 17, 5, 1, 2},
                                           PictureCase{"LargePaletteButOnlyLowEntriesUsed", 16, 4, 8, 256},
                                           PictureCase{"IntroPictureSize", 320, 240, 4, 16}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A PNG's palette as an editor writes it: entry i holds the gradient's colour of attribute
// order[i], or (at -1) a grey that is no attribute's colour.
struct PaletteOrder {
    const char* name;
    std::vector<int> order;
    std::vector<std::string> options;
    // A piece of the error text to look for; whether it is set also decides which half of the test
    // runs.
    const char* refusal;  // nullptr: converted
};
void PrintTo(const PaletteOrder& c, std::ostream* os) { *os << c.name; }

class PictureByColour : public ::testing::TestWithParam<PaletteOrder> {};

// Works out the expected attributes while it draws the picture. Entry i holds the colour of
// attribute order[i], so with {14, 0, 7} a pixel of index 0 must come out as attribute 14, while
// --by-index keeps the index.
TEST_P(PictureByColour, ColoursPickTheAttributesInAnyOrder) {
    const PaletteOrder& c = GetParam();
    const TemporaryDirectory dir;
    const bool byIndex = std::find(c.options.begin(), c.options.end(), "--by-index") != c.options.end();
    std::vector<Colour> palette;
    for (std::size_t i = 0; i < c.order.size(); ++i) {
        const auto grey = static_cast<std::uint8_t>(100 + i);
        palette.push_back(c.order[i] < 0 ? Colour{grey, grey, grey}
                                         : gradientColours()[static_cast<std::size_t>(c.order[i])]);
    }
    // Every entry turns up, the greys too, so that none of them can pass unseen.
    constexpr int width = 19;
    constexpr int height = 7;
    std::vector<std::uint8_t> indices;
    std::vector<std::uint8_t> attributes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // With 16 entries the steps of 5 reach every entry within one row of 19. With 5
            // entries x * 5 adds nothing, and y * 3 over the seven rows reaches 0, 3, 1, 4 and 2,
            // so the height matters too.
            const auto index = static_cast<std::uint8_t>((x * 5 + y * 3) % static_cast<int>(c.order.size()));
            indices.push_back(index);
            // A grey's -1 becomes 255 here, which is not compared: without --by-index the cases
            // with greys are refused, and the test returns before the block is read.
            attributes.push_back(static_cast<std::uint8_t>(byIndex ? index : c.order[index]));
        }
    }
    writeIndexedPng(dir / "in.png", width, height, 8, palette, indices);
    std::vector<std::string> arguments{"png2bsv", (dir / "in.png").string(), (dir / "out.bsv").string()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = runAssets(arguments);
    if (c.refusal) {
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.errors.find(c.refusal), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.bsv"));
        return;
    }
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(reference::memoryImageData(dir.read("out.bsv")),
              reference::imageBlock(width, height, attributes));
}

// Ends in the middle of the advice because the test searches for this piece; what follows "convert
// " is left open.
const char* const theRecipe =
    "not a colour of the gradient palette, the picture's attributes; map the picture onto them first "
    "(zarizuda-assets palette gradient-no-black no-black.png; convert ";

// One grey among gradient colours gets the advice to map the picture first; a palette of greys
// alone gets the --by-index hint, and converts once that option is given.
INSTANTIATE_TEST_SUITE_P(
    PaletteOrders, PictureByColour,
    ::testing::Values(
        PaletteOrder{"AttributeOrder", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {}, nullptr},
        PaletteOrder{"Reversed", {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {}, nullptr},
        // GIMP's optimum palette and ImageMagick's -remap sort by use or by value.
        PaletteOrder{"ByBrightness", {15, 3, 2, 4, 1, 5, 6, 0, 7, 8, 9, 10, 11, 12, 13, 14}, {}, nullptr},
        PaletteOrder{"GradientWithoutBlack", {7, 6, 8, 5, 9, 4, 10, 3, 11, 2, 12, 1, 13, 0, 14}, {}, nullptr},
        PaletteOrder{"AFewOfTheColours", {14, 0, 7}, {}, nullptr},
        PaletteOrder{"NamedGradient", {3, 1, 2, 0}, {"--palette", "gradient"}, nullptr},
        PaletteOrder{"AnOtherColour", {0, 1, 2, -1, 4}, {}, theRecipe},
        PaletteOrder{"OtherColoursOnly",
                     {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                     {},
                     "or give --by-index to take each pixel's palette index as its attribute"},
        PaletteOrder{"OtherColoursByIndexAsked",
                     {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                     {"--by-index"},
                     nullptr}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A 16 x 1 picture of attributes 0..15 shows each palette entry once.
std::vector<Colour> previewPalette(const TemporaryDirectory& dir, const std::vector<std::string>& options) {
    std::vector<std::uint8_t> ramp;
    for (std::uint8_t i = 0; i < 16; ++i) ramp.push_back(i);
    dir.write("ramp.bsv", reference::memoryImage(reference::imageBlock(16, 1, ramp)));
    std::vector<std::string> arguments{"bsv2png", (dir / "ramp.bsv").string(), (dir / "ramp.png").string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ToolRun run = runAssets(arguments);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const auto png = readPng(dir / "ramp.png");
    // The EXPECT above does not stop the helper, so an unreadable picture gives an empty palette,
    // which fails the caller's comparison.
    if (!png) return {};
    EXPECT_EQ(png->samples, ramp);
    return png->palette;
}

// Channels run from 0 to 63 and are widened to 0 to 255: 21 gives 85, 47 gives 190 and 63 gives
// 255.
Colour sixBitColour(int red, int green, int blue) { return {eightBit(red), eightBit(green), eightBit(blue)}; }

TEST(PicturePreview, DefaultPaletteIsTheSurfacesStandardColours) {
    const TemporaryDirectory dir;
    const std::vector<Colour> expected{
        sixBitColour(0, 0, 0),    sixBitColour(0, 0, 42),   sixBitColour(0, 42, 0),
        sixBitColour(0, 42, 42),  sixBitColour(42, 0, 0),   sixBitColour(42, 0, 42),
        sixBitColour(42, 21, 0),  sixBitColour(42, 42, 42), sixBitColour(21, 21, 21),
        sixBitColour(21, 21, 63), sixBitColour(21, 63, 21), sixBitColour(21, 63, 63),
        sixBitColour(63, 21, 21), sixBitColour(63, 21, 63), sixBitColour(63, 63, 21),
        sixBitColour(63, 63, 63)};
    EXPECT_EQ(previewPalette(dir, {"--palette", "default"}), expected);
    // The expected colours are themselves built with eightBit, so one of them is also held against
    // plain numbers.
    EXPECT_EQ(expected[9], (Colour{85, 85, 255}));
}

TEST(PicturePreview, GradientPaletteIsTheFadeInsGradientOnBlack) {
    const TemporaryDirectory dir;
    // One row for each attribute from 0 to 14; attribute 15 is added after the loop as black,
    // which makes 16.
    const int table[15][3] = {{47, 0, 0},  {35, 4, 4},   {24, 9, 9},   {16, 14, 14}, {9, 18, 18},
                              {5, 22, 22}, {2, 27, 27},  {1, 32, 32},  {2, 36, 36},  {5, 40, 40},
                              {9, 45, 45}, {16, 50, 50}, {24, 54, 54}, {35, 58, 58}, {47, 63, 63}};
    std::vector<Colour> expected;
    for (const auto& row : table) expected.push_back(sixBitColour(row[0], row[1], row[2]));
    expected.push_back({0, 0, 0});
    EXPECT_EQ(previewPalette(dir, {}), expected) << "the intro always shows the picture in the gradient";
    // The first call has left ramp.png in the same directory, so this one needs --force to write
    // it again. It also tries the option in its form with an equals sign.
    EXPECT_EQ(previewPalette(dir, {"--palette=gradient", "--force"}), expected);
    EXPECT_EQ(expected[0], (Colour{190, 0, 0}));
}

TEST(PicturePreview, ReadsOnlyTheBlockAtTheStartOfLongerData) {
    const TemporaryDirectory dir;
    const std::vector<std::uint8_t> indices{15, 0, 9, 12, 1, 2};
    std::vector<std::uint8_t> data = reference::imageBlock(3, 2, indices);
    // The block is 4 + 4 * 2 = 12 bytes, and these 50 belong to the data but not to the picture.
    // The size has to come from the block's header, 3 x 2, not from the length of the data.
    data.insert(data.end(), 50, 0xFF);
    std::vector<std::uint8_t> file = reference::memoryImage(data);
    file.insert(file.end(), 10, 0xEE);  // after the data: ignored, as the intro ignores it
    dir.write("long.bsv", file);
    const ToolRun run = runAssets({"bsv2png", (dir / "long.bsv").string(), (dir / "long.png").string()});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    const auto png = readPng(dir / "long.png");
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 3);
    EXPECT_EQ(png->height, 2);
    EXPECT_EQ(png->samples, indices);
}

// The intro loads the picture into a zeroed buffer of 40000 bytes, so rows past the file's data
// show in attribute 0, and the picture is shown, not refused.
TEST(PicturePreview, RowsTheFileLacksComeFromTheZeroedBuffer) {
    const TemporaryDirectory dir;
    std::vector<std::uint8_t> block = reference::imageBlock(8, 2, std::vector<std::uint8_t>(16, 5));
    // Byte 2 is the low byte of the height. Three rows need 4 + 4 * 3 = 16 bytes and the file's
    // data has 12, so the four plane bytes of the last row come from the buffer.
    block[2] = 3;  // claims three rows, holds two
    dir.write("short.bsv", reference::memoryImage(block));
    const ToolRun run = runAssets({"bsv2png", (dir / "short.bsv").string(), (dir / "short.png").string()});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    const auto png = readPng(dir / "short.png");
    ASSERT_TRUE(png.has_value());
    ASSERT_EQ(png->height, 3);
    std::vector<std::uint8_t> expected(16, 5);
    expected.resize(24, 0);
    EXPECT_EQ(png->samples, expected);
}

TEST(PicturePreview, ScaleRepeatsEveryPixel) {
    const TemporaryDirectory dir;
    dir.write("two.bsv", reference::memoryImage(reference::imageBlock(2, 1, {3, 11})));
    const ToolRun run =
        runAssets({"bsv2png", (dir / "two.bsv").string(), (dir / "two.png").string(), "--scale", "3"});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    const auto png = readPng(dir / "two.png");
    ASSERT_TRUE(png.has_value());
    ASSERT_EQ(png->width, 6);
    ASSERT_EQ(png->height, 3);
    for (int y = 0; y < 3; ++y) {
        // Each source pixel fills three columns: x from 0 to 2 shows attribute 3, x from 3 to 5
        // attribute 11, and the three rows are alike.
        for (int x = 0; x < 6; ++x) EXPECT_EQ(png->index(x, y), x < 3 ? 3 : 11) << x << "," << y;
    }
}

}  // namespace
