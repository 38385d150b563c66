// The files the build makes from our sources: the font, the picture and the demo directory.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <span>

#include "asset_tool_runner.h"
#include "png_fixture.h"
#include "support/layout_reference.h"
#include "support/temporary_directory.h"

namespace {

// A file that cannot be opened comes back as an empty vector, not as an error, which is why the
// fixtures check the size before they look at a byte.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Attribute at (x, y) of the image block that starts at `offset` in `data`.
std::uint8_t blockPixel(const std::vector<std::uint8_t>& data, std::size_t offset, int x, int y) {
    return reference::attributeAt(std::span(data).subspan(offset), x, y);
}

class BuiltFont : public ::testing::Test {
protected:
    // Seven bytes stand before the data in these files. The fatal assertion keeps the later reads
    // of them in range: when it fails, SetUp returns early and gtest skips the test body.
    void SetUp() override {
        file = readFile(builtDataDirectory() / "obli.fnt");
        ASSERT_GE(file.size(), 7u) << "build the data first";
        data = reference::memoryImageData(file);
    }
    // A glyph takes 68 elements of four bytes each, the stride behind the total of 1772 elements.
    static std::size_t glyphOffset(int k) { return reference::glyphOffset(k, 68); }

    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> data;
};

// The first two numbers are one less than the cell's width and height, 8 by 16, and the third is
// the number of glyphs. The size follows: 26 * 68 + 4 = 1772 elements, or 7088 bytes.
TEST_F(BuiltFont, HeaderIsSevenFifteenTwentySix) {
    EXPECT_EQ(file[0], 0xFD);
    EXPECT_EQ(reference::leFloatAt(data, 0), 7.0f);
    EXPECT_EQ(reference::leFloatAt(data, 4), 15.0f);
    EXPECT_EQ(reference::leFloatAt(data, 8), 26.0f);
    EXPECT_EQ(data.size(), 1772u * 4u) << "elements 1 .. 26 * 68 + 4";
}

TEST_F(BuiltFont, EveryLetterIsAnEightBySixteenBlockAtItsElement) {
    // Elements count from 1, so element 4 has three of them before it, the header's floats, and
    // starts at byte 12.
    EXPECT_EQ(glyphOffset(1), 3u * 4u) << "glyph 1 is at element 4";
    for (int k = 1; k <= 26; ++k) {
        EXPECT_EQ(reference::le16At(data, glyphOffset(k)), 8) << "glyph " << k;
        EXPECT_EQ(reference::le16At(data, glyphOffset(k) + 2), 16) << "glyph " << k;
    }
}

// Our letters: upper half in attribute 9, lower half in 12, on 0, within the left seven
// columns so that neighbours at the renderer's advance of nine pixels never touch.
TEST_F(BuiltFont, LettersAreTwoTonedAndKeepTheirSpacing) {
    // Each shape is the glyph's 128 attributes in row order. Two equal letters would fall together
    // in the set and leave it with fewer than 26 members.
    std::set<std::vector<std::uint8_t>> shapes;
    for (int k = 1; k <= 26; ++k) {
        std::vector<std::uint8_t> shape;
        bool upperTone = false;
        bool lowerTone = false;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                const std::uint8_t a = blockPixel(data, glyphOffset(k), x, y);
                shape.push_back(a);
                // Background pixels go into the shape, but they have no tone and may lie in the
                // last column.
                if (a == 0) continue;
                EXPECT_EQ(a, y < 8 ? 9 : 12) << "glyph " << k << " at " << x << "," << y;
                EXPECT_LT(x, 7) << "glyph " << k << " touches the next letter";
                (y < 8 ? upperTone : lowerTone) = true;
            }
        }
        // A glyph with ink in only one half would pass the checks on its pixels, so both halves
        // must have been seen.
        EXPECT_TRUE(upperTone && lowerTone) << "glyph " << k;
        shapes.insert(shape);
    }
    EXPECT_EQ(shapes.size(), 26u) << "every letter has its own shape";
}

class BuiltPicture : public ::testing::Test {
protected:
    void SetUp() override {
        file = readFile(builtDataDirectory() / "mermer.bsv");
        ASSERT_GE(file.size(), 7u) << "build the data first";
        data = reference::memoryImageData(file);
    }
    std::uint8_t pixel(int x, int y) const { return blockPixel(data, 0, x, y); }

    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> data;
};

TEST_F(BuiltPicture, IsOneBlockOfThreeHundredTwentyByTwoHundredForty) {
    EXPECT_EQ(file[0], 0xFD);
    // The length counts four bytes for width and height and then half a byte a pixel: 4 + 320 *
    // 240 / 2 = 38404. That is above 32767, so it has to be read as an unsigned number.
    EXPECT_EQ(reference::le16At(file, 5), 38404);
    EXPECT_EQ(file.size(), 7u + 38404u);
    EXPECT_EQ(reference::le16At(data, 0), 320);
    EXPECT_EQ(reference::le16At(data, 2), 240);
}

// The orbiting dots pass behind wherever the picture is not the background attribute 15; they
// must show through openings in the stone, not only around it.
TEST_F(BuiltPicture, StoneHasOpeningsAcrossTheMiddleRows) {
    int stonePixels = 0;
    for (int y = 0; y < 240; ++y) {
        // The comparison adds 1 for a stone pixel and 0 for background; more than 38400 of the
        // 76800 pixels must be stone.
        for (int x = 0; x < 320; ++x) stonePixels += pixel(x, y) != 15;
    }
    EXPECT_GT(stonePixels, 320 * 240 / 2);
    // Ten rows are sampled, 80, 88 and so on up to 152.
    for (int y = 80; y < 160; y += 8) {
        int openingsBetweenStone = 0;
        for (int x = 40; x < 280; ++x) {
            // An opening counts once, at its left edge, however wide it is: stone, 15, 15, stone
            // adds one. The background left of the stone adds nothing, since no stone comes before
            // it.
            if (pixel(x, y) == 15 && pixel(x - 1, y) != 15) ++openingsBetweenStone;
        }
        EXPECT_GE(openingsBetweenStone, 3) << "row " << y;
    }
}

TEST_F(BuiltPicture, IsTheCommittedPngConverted) {
    const TemporaryDirectory dir;
    const ToolRun run = runAssets(
        {"png2bsv", (sourceDirectory() / "assets" / "mermer.png").string(), (dir / "m.bsv").string()});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    // The whole file is compared, its seven leading bytes included, so a built picture made from
    // an older PNG fails here.
    EXPECT_EQ(dir.read("m.bsv"), file);
}

TEST(PictureGenerator, ReproducesTheCommittedPicture) {
    const TemporaryDirectory dir;
    const ToolRun run = runTool("zarizuda-picture", {(dir / "m.png").string()});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    const auto generated = readPng(dir / "m.png");
    const auto committed = readPng(sourceDirectory() / "assets" / "mermer.png");
    ASSERT_TRUE(generated && committed);
    EXPECT_EQ(generated->width, 320);
    EXPECT_EQ(generated->height, 240);
    // The decoded samples are compared and not the files, so a PNG that is merely compressed
    // differently still passes.
    EXPECT_TRUE(generated->samples == committed->samples)
        << "assets/mermer.png is stale: build the target regenerate-picture and commit the result";
}

class BuiltDemo : public ::testing::Test {
protected:
    std::filesystem::path demo = builtDataDirectory().parent_path() / "demo";
};

TEST_F(BuiltDemo, SettingIsFiveHundredInRecordTwentyFive) {
    const std::vector<std::uint8_t> records = readFile(demo / "ruk.set");
    // A record is a four-byte float, so 100 bytes are 25 records and the last one starts at byte
    // 96. Its bytes 00 00 FA 43, lowest first, are 0x43FA0000, which is 500.0.
    ASSERT_EQ(records.size(), 100u);
    EXPECT_TRUE(std::all_of(records.begin(), records.begin() + 96, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(std::vector<std::uint8_t>(records.begin() + 96, records.end()),
              (std::vector<std::uint8_t>{0x00, 0x00, 0xFA, 0x43}));
}

TEST_F(BuiltDemo, HoldsTheDataFiles) {
    for (const char* name : {"obli.fnt", "mermer.bsv"}) {
        EXPECT_EQ(readFile(demo / name), readFile(builtDataDirectory() / name)) << name;
    }
}

TEST_F(BuiltDemo, StandInGameReportsItsArguments) {
    struct stat info {};
    ASSERT_EQ(::stat((demo / "ruk").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IXUSR, 0u);
    // No shell comes between, so the argument with a space and the empty one must each arrive
    // whole. The count of 3 leaves out the program's own name.
    const ToolRun run = runProgram(demo / "ruk", {"one", "two words", ""});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, "The game would start now.\nArguments received: 3\n\"one\"\n\"two words\"\n\"\"\n");
}

}  // namespace
