// What the asset tool refuses, and the rule that it never replaces an output unless told to.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <zlib.h>

#include "asset_tool_runner.h"
#include "font_sheet_fixture.h"
#include "png_fixture.h"
#include "support/built_files.h"
#include "support/layout_reference.h"
#include "support/temporary_directory.h"

namespace {

using Prepare = std::function<void(const TemporaryDirectory&)>;

// "@name" stands for the file `name` in the test's directory.
std::vector<std::string> resolved(const TemporaryDirectory& dir, const std::vector<std::string>& arguments) {
    std::vector<std::string> result;
    for (const std::string& argument : arguments) {
        // Arguments without the @ pass through unchanged, so commands, options and plain values
        // can stand in the same list. The rest of the name is kept as written: "@./in.bsv" gives a
        // path that differs as text from "@in.bsv" but names the same file.
        result.push_back(argument.starts_with("@") ? (dir / argument.substr(1)).string() : argument);
    }
    return result;
}

// Leaves the directory empty, both for cases about a missing input and for commands that read
// none.
void noInput(const TemporaryDirectory&) {}
void rgbPicture(const TemporaryDirectory& dir) {
    // Three bytes a pixel: 2 * 2 * 3 = 12.
    writeRgbPng(dir / "in.png", 2, 2, std::vector<std::uint8_t>(12, 200));
}
void seventeenColours(const TemporaryDirectory& dir) {
    // One row in which pixel x uses entry x. Entry 16 is the first that four bits cannot hold, so
    // the message is expected to name pixel (16, 0); the PNG itself needs depth 8 to store that
    // index.
    writeIndexedPng(dir / "in.png", 17, 1, 8, greyPalette(17),
                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
}
void emptyFile(const TemporaryDirectory& dir) { dir.write("in.png", std::string()); }
void textFile(const TemporaryDirectory& dir) { dir.write("in.png", std::string("not a picture at all\n")); }
void truncatedPng(const TemporaryDirectory& dir) {
    // The first half of a valid file still has the PNG signature, so the case gets past "is not a
    // PNG file" and reaches the error for damaged contents. The whole file is removed so that the
    // input is the one file left.
    writeIndexedPng(dir / "whole.png", 8, 8, 8, gradientColours(), std::vector<std::uint8_t>(64, 3));
    std::vector<std::uint8_t> bytes = dir.read("whole.png");
    bytes.resize(bytes.size() / 2);
    dir.write("in.png", bytes);
    std::filesystem::remove(dir / "whole.png");
}
// The picture breaks the width limit as well, and the expected message is the one about its 1000
// columns, not the one about its size.
void oversizedPicture(const TemporaryDirectory& dir) {
    // 4 + 200 * 4 * 125 = 100004 bytes: more than the 65535 a memory-image file can hold.
    writeIndexedPng(dir / "in.png", 1000, 200, 4, gradientColours(), std::vector<std::uint8_t>(200000, 1));
}
void wrongIdentifier(const TemporaryDirectory& dir) {
    // Everything but the first byte stays valid, so the refusal can rest on that byte alone.
    std::vector<std::uint8_t> file = reference::memoryImage(reference::imageBlock(1, 1, {5}));
    file[0] = 0xFE;
    dir.write("in.bsv", file);
}
void shortData(const TemporaryDirectory& dir) {
    // An 8 x 2 block takes 4 + 2 rows * 4 planes * 1 byte = 12 bytes. The header keeps saying 12
    // after the cut of 3, which leaves 9, and the message is expected to give both numbers.
    std::vector<std::uint8_t> file =
        reference::memoryImage(reference::imageBlock(8, 2, std::vector<std::uint8_t>(16, 1)));
    file.resize(file.size() - 3);
    dir.write("in.bsv", file);
}
void zeroWidthBlock(const TemporaryDirectory& dir) {
    // The header gives 0 x 1 pixels and no pixel data follows it.
    dir.write("in.bsv", reference::memoryImage(reference::blockOfZeros(0, 1, 0)));
}
void sheetWithShortRow(const TemporaryDirectory& dir) {
    dir.write("in.txt", std::string("font width 1 height 0\nlegend . 0\nglyph A\n.\n"));
}
void sheetWithUnknownCharacter(const TemporaryDirectory& dir) {
    // The row has the right length of 2, so what is left to refuse is the x that no legend line
    // defines.
    dir.write("in.txt", std::string("font width 1 height 0\nlegend . 0\nglyph A\n.x\n"));
}
void sheetOutOfOrder(const TemporaryDirectory& dir) {
    // The row is complete; the label is what is wrong, because the first glyph has to be A.
    dir.write("in.txt", std::string("font width 1 height 0\nlegend . 0\nglyph B\n..\n"));
}
void sheetWithoutGlyphs(const TemporaryDirectory& dir) {
    dir.write("in.txt", std::string("font width 7 height 15\n"));
}
void fontFile(const TemporaryDirectory& dir, int w, int h, int count) {
    // w and h are one less than the cell size, as in the sheets: 7 and 15 give glyphs of 8 x 16.
    dir.write("in.fnt", reference::memoryImage(reference::FontData::solidGlyphs(w, h, count, 9).bytes()));
}
// The file is well formed, but its glyphs end at C and the credits need letters up to Z.
void fontOfThreeGlyphs(const TemporaryDirectory& dir) { fontFile(dir, 7, 15, 3); }
// 31 gives cells 32 pixels wide, above the 28 the message allows.
void fontOfWideCells(const TemporaryDirectory& dir) { fontFile(dir, 31, 15, 26); }
// 23 gives cells 24 rows high, while the credit band, rows 233 to 248, has 16.
void fontOfTallCells(const TemporaryDirectory& dir) { fontFile(dir, 7, 23, 26); }
// The header says one glyph; the second load, into an array of one glyph, finds more data.
void fontLongerThanItsHeader(const TemporaryDirectory& dir) {
    // 26 glyphs of stride 68 take 26 * 68 + 4 = 1772 elements, or 7088 bytes at 4 bytes each.
    // Setting element 3, the glyph count, to 1 makes room for just 68 + 4 = 72 elements, or 288
    // bytes. Both byte counts appear in the expected message.
    reference::FontData data = reference::FontData::solidGlyphs(7, 15, 26, 9);
    data.setElement(3, 1.0f);
    dir.write("in.fnt", reference::memoryImage(data.bytes()));
}
// This sheet and the two after it match the font files above in cell size and count, so that the
// font and font2png commands are held to the same limits.
void sheetOfThreeGlyphs(const TemporaryDirectory& dir) { dir.write("in.txt", glyphSheet(7, 15, 3)); }
void sheetOfWideCells(const TemporaryDirectory& dir) { dir.write("in.txt", glyphSheet(31, 15, 26)); }
void sheetOfTallCells(const TemporaryDirectory& dir) { dir.write("in.txt", glyphSheet(7, 23, 26)); }
// The 27th glyph gets the character after Z, which is '[', as its label.
void sheetPastZ(const TemporaryDirectory& dir) { dir.write("in.txt", glyphSheet(7, 15, 27)); }
// 4 + 300 * 4 * 50 = 60004 bytes: a memory-image file holds it, the picture buffer does not.
void pictureLargerThanTheBuffer(const TemporaryDirectory& dir) {
    // A width of 400 is within the 440 allowed, so the size decides. A row takes 4 * 50 = 200
    // bytes: 199 rows make 39804 bytes, and 200 rows make 40004, just past 40000. That is where
    // the 199 in the message comes from.
    writeIndexedPng(dir / "in.png", 400, 300, 4, gradientColours(), std::vector<std::uint8_t>(120000, 1));
}
void pictureWiderThanTheSurface(const TemporaryDirectory& dir) {
    // Only the width is too large: 4 + 50 * 4 * 63 = 12604 bytes fit the 40000-byte buffer easily.
    writeIndexedPng(dir / "in.png", 500, 50, 4, gradientColours(), std::vector<std::uint8_t>(25000, 1));
}
void blockWiderThanTheSurface(const TemporaryDirectory& dir) {
    // One column too many: starting at column 200, 440 pixels end at 639, the last column, and 441
    // would need column 640.
    dir.write("in.bsv",
              reference::memoryImage(reference::imageBlock(441, 1, std::vector<std::uint8_t>(441, 2))));
}
void blockPastTheBuffer(const TemporaryDirectory& dir) {
    // Header and data add up to 40001 bytes, one more than the buffer takes. The 1 x 1 size in the
    // header keeps the width check out of it.
    dir.write("in.bsv",
              reference::memoryImage(reference::blockOfZeros(1, 1, 40001 - reference::blockHeaderSize)));
}
// Files of one kind under the name another command takes.
void pictureFile(const TemporaryDirectory& dir, const std::string& name) {
    // The contents are a valid 8 x 2 picture whatever the name says, so a refusal has to come from
    // looking at the contents and not at the extension.
    dir.write(name, reference::memoryImage(reference::imageBlock(8, 2, std::vector<std::uint8_t>(16, 1))));
}
void pictureAsFont(const TemporaryDirectory& dir) { pictureFile(dir, "in.fnt"); }
void fontAsPicture(const TemporaryDirectory& dir) {
    // A valid font, so the tool can be expected to say what the file really is and which command
    // converts it, rather than call it damaged. The next two helpers put the same bytes under the
    // names that other commands read.
    dir.write("in.bsv", reference::memoryImage(reference::FontData::solidGlyphs(7, 15, 26, 9).bytes()));
}
void fontAsSheet(const TemporaryDirectory& dir) {
    dir.write("in.txt", reference::memoryImage(reference::FontData::solidGlyphs(7, 15, 26, 9).bytes()));
}
void fontAsPng(const TemporaryDirectory& dir) {
    dir.write("in.png", reference::memoryImage(reference::FontData::solidGlyphs(7, 15, 26, 9).bytes()));
}
void pngAsSheet(const TemporaryDirectory& dir) {
    // A complete PNG under a text name; the font command is expected to recognise it before it
    // parses lines.
    writeIndexedPng(dir / "in.txt", 2, 2, 8, gradientColours(), {1, 2, 3, 4});
}
// 441 pixels wide is past the surface before its 44804 bytes are past the picture buffer.
void pictureTooWideAndTooLarge(const TemporaryDirectory& dir) {
    // Both limits are broken, and the expected message is the one about the width, which fixes the
    // order of the two checks.
    writeIndexedPng(dir / "in.png", 441, 200, 4, gradientColours(), std::vector<std::uint8_t>(441 * 200, 1));
}
// Opening a pipe for reading normally blocks until a writer comes, so the tool has to look at the
// kind of file first. ASSERT_EQ can be used in these helpers because they return void.
void pipeAsPicture(const TemporaryDirectory& dir) { ASSERT_EQ(::mkfifo((dir / "in.bsv").c_str(), 0600), 0); }
// Named pipes nobody writes into, under the name each command takes: read, they wait for ever.
void pipeAsPng(const TemporaryDirectory& dir) { ASSERT_EQ(::mkfifo((dir / "in.png").c_str(), 0600), 0); }
// Serves three commands, since font, credits and tune each read a text file.
void pipeAsText(const TemporaryDirectory& dir) { ASSERT_EQ(::mkfifo((dir / "in.txt").c_str(), 0600), 0); }
void pipeAsCredits(const TemporaryDirectory& dir) {
    // The credits command takes a font sheet as well. It gets a real one here, so the pipe is the
    // one thing wrong with the command.
    pipeAsText(dir);
    dir.write("font.txt", sourceFileText("assets/obli-font.txt"));
}
// A small file whose header declares 100000 x 100000 pixels: ten gigabytes once decoded.
void hugeDeclaredPng(const TemporaryDirectory& dir) {
    // The file is put together by hand, because writing a real picture of this size would need the
    // very memory the case is about.
    std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one PNG chunk: the data length, the four-letter type, the data, and a CRC. The CRC
    // covers type and data but not the length, which is why those two are first joined in one
    // buffer. The checksums have to be right, or a decoder could refuse the file as damaged before
    // its size mattered.
    const auto chunk = [&file](const char* type, std::vector<std::uint8_t> data) {
        // PNG stores numbers with the high byte first: 100000 is 0x000186A0 and goes out as 00 01
        // 86 A0.
        const auto bigEndian = [&file](std::uint32_t value) {
            for (int shift = 24; shift >= 0; shift -= 8)
                file.push_back(static_cast<std::uint8_t>(value >> shift));
        };
        bigEndian(static_cast<std::uint32_t>(data.size()));
        std::vector<std::uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        file.insert(file.end(), typed.begin(), typed.end());
        bigEndian(static_cast<std::uint32_t>(::crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    };
    // Width and height are both 0x000186A0, which is 100000. At one byte a pixel that makes
    // 10,000,000,000 bytes.
    chunk("IHDR", {0, 0x01, 0x86, 0xA0, 0, 0x01, 0x86, 0xA0, 8, 3, 0, 0, 0});
    // An indexed PNG must have its palette ahead of the image data.
    chunk("PLTE", {0, 0, 0, 255, 255, 255});
    // These few bytes cannot supply the declared pixels. The case expects the message about the
    // dimensions, so they have to be judged from the header, before any decoding.
    chunk("IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    chunk("IEND", {});
    dir.write("in.png", file);
}

void greyPicture(const TemporaryDirectory& dir) {
    // The first pixel uses entry 1, which is #111111 in the grey palette. The gradient palette has
    // no such colour, so the match by colour fails at pixel (0, 0).
    writeIndexedPng(dir / "in.png", 2, 2, 8, greyPalette(16), {1, 2, 3, 4});
}
void validPicture(const TemporaryDirectory& dir) {
    // Its colours come from the gradient, and png2bsv converts it without a palette option, as the
    // cases with --force show.
    writeIndexedPng(dir / "in.png", 2, 2, 8, gradientColours(), {1, 2, 3, 4});
}
// Cells of 2 x 1 pixels keep the sheet tiny while it still has the 26 letters the credits need.
void validSheet(const TemporaryDirectory& dir) { dir.write("in.txt", glyphSheet(1, 0, 26)); }

// One failing run: what to put in the directory, what to pass to the tool, and what it has to say.
struct Refusal {
    const char* name;
    Prepare prepare;
    // Written with the @ names, since the directory does not exist until the test runs; resolved()
    // fills in the paths.
    std::vector<std::string> arguments;
    // Looked for anywhere in the error line, so a case can quote just the part that matters to it.
    std::string expectedInMessage;
    int status = 1;  // 2: a command line the tool cannot run
};
// Test listings show the case by its name.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// Both tables below, bad input and bad command lines, run through the one test body of this
// fixture.
class AssetToolRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(AssetToolRefusal, FailsWithOneLineAndWritesNothing) {
    const Refusal& c = GetParam();
    const TemporaryDirectory dir;
    c.prepare(dir);
    // Listed after prepare(), so the inputs count as present and an extra name afterwards can come
    // only from the run.
    const std::vector<std::string> before = fileNamesIn(dir.path());
    const ToolRun run = runAssets(resolved(dir, c.arguments));
    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_EQ(fileNamesIn(dir.path()), before) << "no output and no temporary file may be left";
    // The next line takes the last position as size() - 1, which would wrap round for an empty
    // string, so the test stops here in that case.
    ASSERT_FALSE(run.errors.empty());
    // The first newline must also be the last character, which proves that there is exactly one
    // line and that it is finished.
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    EXPECT_TRUE(run.errors.starts_with("zarizuda-assets: ")) << run.errors;
    EXPECT_NE(run.errors.find(c.expectedInMessage), std::string::npos) << run.errors;
    EXPECT_TRUE(run.output.empty());
}

// These cases keep the default status 1: the command line is well formed and the refusal comes
// from a file or a value. The pixel limits are what remains of the 640 columns: 640 - 200 = 440
// for a picture and 640 - 617 = 23 for a letter. 32767.5 is refused as a setting because it would
// round to 32768, past the 16-bit range. The function at the end turns case names into test names,
// so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    BadInput, AssetToolRefusal,
    ::testing::Values(
        Refusal{"RgbPicture",
                rgbPicture,
                {"png2bsv", "@in.png", "@out.bsv"},
                "not an indexed PNG (colour type RGB)"},
        Refusal{"SeventeenColours",
                seventeenColours,
                {"png2bsv", "@in.png", "@out.bsv", "--by-index"},
                "pixel (16, 0) uses palette entry 16"},
        Refusal{"EmptyFile", emptyFile, {"png2bsv", "@in.png", "@out.bsv"}, "is empty"},
        Refusal{"MissingFile", noInput, {"png2bsv", "@in.png", "@out.bsv"}, "No such file or directory"},
        Refusal{"NotAPng", textFile, {"png2bsv", "@in.png", "@out.bsv"}, "is not a PNG file"},
        Refusal{"TruncatedPng", truncatedPng, {"png2bsv", "@in.png", "@out.bsv"}, "malformed PNG"},
        Refusal{
            "BlockTooLargeForAFile",
            oversizedPicture,
            {"png2bsv", "@in.png", "@out.bsv"},
            "holds a picture 1000 pixels wide, too wide: at column 200 the screen takes at most 440; make it "
            "smaller"},
        Refusal{
            "PictureLargerThanTheBuffer",
            pictureLargerThanTheBuffer,
            {"png2bsv", "@in.png", "@out.bsv"},
            "in.png: says it holds 60004 bytes, more than the 40000 the intro reads it into; at 400 pixels "
            "wide make it at most 199 rows high (the intro stops with \"Bad file mode\""},
        Refusal{
            "PictureWiderThanTheSurface",
            pictureWiderThanTheSurface,
            {"png2bsv", "@in.png", "@out.bsv"},
            "holds a picture 500 pixels wide, too wide: at column 200 the screen takes at most 440; make it "
            "smaller (the intro stops with \"Illegal function call\""},
        Refusal{"NotAMemoryImage",
                wrongIdentifier,
                {"bsv2png", "@in.bsv", "@out.png"},
                "is not a memory-image file (its first byte is not FD hex)"},
        Refusal{"DataShorterThanItsLength",
                shortData,
                {"bsv2png", "@in.bsv", "@out.png"},
                "ends before the 12 bytes its header says it holds, after 9"},
        Refusal{"ZeroWidthBlock",
                zeroWidthBlock,
                {"bsv2png", "@in.bsv", "@out.png"},
                "holds a picture of 0 x 1 pixels, which is empty"},
        Refusal{"MissingPicture", noInput, {"bsv2png", "@in.bsv", "@out.png"}, "in.bsv: no such file"},
        Refusal{"BlockWiderThanTheSurface",
                blockWiderThanTheSurface,
                {"bsv2png", "@in.bsv", "@out.png"},
                "holds a picture 441 pixels wide, too wide: at column 200 the screen takes at most 440"},
        Refusal{"BlockPastThePictureBuffer",
                blockPastTheBuffer,
                {"bsv2png", "@in.bsv", "@out.png"},
                "more than the 40000 the intro reads it into"},
        Refusal{"SheetRowTooShort",
                sheetWithShortRow,
                {"font", "@in.txt", "@out.fnt"},
                "in.txt:4: a glyph row has 2"},
        Refusal{"SheetUnknownCharacter",
                sheetWithUnknownCharacter,
                {"font", "@in.txt", "@out.fnt"},
                "'x' is not in the legend"},
        Refusal{
            "SheetGlyphsOutOfOrder", sheetOutOfOrder, {"font", "@in.txt", "@out.fnt"}, "expected 'glyph A'"},
        Refusal{"SheetWithoutGlyphs", sheetWithoutGlyphs, {"font", "@in.txt", "@out.fnt"}, "no glyphs"},
        Refusal{"SheetOfThreeGlyphs",
                sheetOfThreeGlyphs,
                {"font", "@in.txt", "@out.fnt"},
                "in.txt: holds 3 glyphs, but the credits need all 26 letters A to Z; add the missing letters "
                "up to Z (the intro stops with \"Illegal function call\" at the credit line \"Mavrik\")"},
        Refusal{
            "SheetOfWideCells",
            sheetOfWideCells,
            {"font", "@in.txt", "@out.fnt"},
            "in.txt: holds a picture 32 pixels wide, too wide: at column 617 the screen takes at most 23; "
            "make the cells at most 28 pixels wide (font width 27)"},
        Refusal{"SheetOfTallCells",
                sheetOfTallCells,
                {"font", "@in.txt", "@out.fnt"},
                "glyph A is 24 rows high and reaches below the credit band (rows 233 to 248), where nothing "
                "erases it; make "
                "the cells at most 16 rows high (font height 15)"},
        Refusal{"SheetLabelPastZ",
                sheetPastZ,
                {"font", "@in.txt", "@out.fnt"},
                "'glyph [' is never drawn: the renderer draws only the letters A to Z; remove it"},
        Refusal{"FontOfThreeGlyphs",
                fontOfThreeGlyphs,
                {"font2png", "@in.fnt", "@out.png"},
                "in.fnt: holds 3 glyphs"},
        Refusal{"FontOfWideCells",
                fontOfWideCells,
                {"font2png", "@in.fnt", "@out.png"},
                "make the cells at most 28 pixels wide"},
        Refusal{"FontOfTallCells",
                fontOfTallCells,
                {"font2png", "@in.fnt", "@out.png"},
                "make the cells at most 16 rows high"},
        Refusal{"FontLongerThanItsHeader",
                fontLongerThanItsHeader,
                {"font2png", "@in.fnt", "@out.png"},
                "says it holds 7088 bytes, more than the 288 the intro reads it into; make the count in its "
                "header the number of glyphs it holds (the intro stops with \"Bad file mode\" when it loads "
                "the font"},
        Refusal{"UnknownPaletteFile", noInput, {"palette", "gradient", "@out.act"}, "as .gpl (GIMP) or .png"},
        Refusal{"UnknownPaletteName", noInput, {"palette", "sepia", "@out.gpl"}, "not 'sepia'"},
        Refusal{"PictureColourNotInThePalette",
                greyPicture,
                {"png2bsv", "@in.png", "@out.bsv", "--palette", "gradient"},
                "pixel (0, 0) is #111111, not a colour of the gradient palette"},
        Refusal{"CheckOfAMissingFolder", noInput, {"check", "@nowhere"}, "nowhere is not a folder"},
        Refusal{"SettingNotANumber", noInput, {"settings", "@out.set", "lots"}, "not 'lots'"},
        Refusal{"SettingInfinite", noInput, {"settings", "@out.set", "inf"}, "finite"},
        // Values the intro cannot round to 16 bits: it would stop with "Overflow" on them.
        Refusal{
            "Setting32768", noInput, {"settings", "@out.set", "32768"}, "cannot round to a 16-bit integer"},
        Refusal{
            "Setting65535", noInput, {"settings", "@out.set", "65535"}, "cannot round to a 16-bit integer"},
        Refusal{"SettingWithLettersAfterTheNumber",
                noInput,
                {"settings", "@out.set", "500abc"},
                "must be a finite number, not '500abc'"},
        Refusal{"Setting1e9", noInput, {"settings", "@out.set", "1e9"}, "\"Overflow\""},
        Refusal{"Setting32767AndAHalf", noInput, {"settings", "@out.set", "32767.5"}, "from -32768 to 32767"},
        Refusal{"PictureGivenAsFont",
                pictureAsFont,
                {"font2png", "@in.fnt", "@out.png"},
                "is a picture file (a 8 x 2 picture), not a font file; bsv2png converts a picture"},
        Refusal{"FontGivenAsPicture",
                fontAsPicture,
                {"bsv2png", "@in.bsv", "@out.png"},
                "is a font file (26 glyphs of 8 x 16), not a picture file; font2png converts a font"},
        Refusal{"FontGivenAsPng", fontAsPng, {"png2bsv", "@in.png", "@out.bsv"}, "is a font file"},
        Refusal{"FontGivenAsGlyphSheet",
                fontAsSheet,
                {"font", "@in.txt", "@out.fnt"},
                "is a font file (26 glyphs of 8 x 16), not a glyph sheet text"},
        Refusal{"PngGivenAsGlyphSheet",
                pngAsSheet,
                {"font", "@in.txt", "@out.fnt"},
                "is a PNG image, not a glyph sheet text"},
        Refusal{
            "PictureTooWideBeforeTooLarge",
            pictureTooWideAndTooLarge,
            {"png2bsv", "@in.png", "@out.bsv"},
            "in.png: holds a picture 441 pixels wide, too wide: at column 200 the screen takes at most 440; "
            "make it smaller"},
        Refusal{"PipeGivenAsPicture",
                pipeAsPicture,
                {"bsv2png", "@in.bsv", "@out.png"},
                "in.bsv: is a named pipe, not a file; put the file itself there"},
        Refusal{"PipeGivenAsPng",
                pipeAsPng,
                {"png2bsv", "@in.png", "@out.bsv"},
                "in.png: is a named pipe, not a file; put the file itself there"},
        Refusal{"PipeGivenAsGlyphSheet",
                pipeAsText,
                {"font", "@in.txt", "@out.fnt"},
                "in.txt: is a named pipe, not a file; put the file itself there"},
        Refusal{"PipeGivenAsCredits",
                pipeAsCredits,
                {"credits", "@in.txt", "@font.txt"},
                "in.txt: is a named pipe, not a file; put the file itself there"},
        Refusal{"PipeGivenAsTune",
                pipeAsText,
                {"tune", "@in.txt"},
                "in.txt: is a named pipe, not a file; put the file itself there"},
        Refusal{
            "PngDeclaringMorePixelsThanTheScreen",
            hugeDeclaredPng,
            {"png2bsv", "@in.png", "@out.bsv"},
            "in.png: is 100000 x 100000 pixels, more than the whole screen holds; the intro shows a picture "
            "of at most 440 x 380 pixels"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// These cases expect status 2. The command line has to be judged before the input is opened:
// several cases give bsv2png a PNG, which it could not convert, and still expect the complaint
// about the option.
INSTANTIATE_TEST_SUITE_P(
    BadCommandLine, AssetToolRefusal,
    ::testing::Values(
        Refusal{"NoCommand", noInput, {}, "no command", 2},
        Refusal{
            "UnknownCommand", noInput, {"png2jpg", "@in.png", "@out.jpg"}, "unknown command 'png2jpg'", 2},
        Refusal{"UnknownOption",
                validPicture,
                {"png2bsv", "@in.png", "@out.bsv", "--fast"},
                "unknown option '--fast'",
                2},
        Refusal{"MissingOperand", validPicture, {"png2bsv", "@in.png"}, "takes 2 file arguments, got 1", 2},
        Refusal{"ExtraOperand", validPicture, {"png2bsv", "@in.png", "@a.bsv", "@b.bsv"}, "got 3", 2},
        Refusal{"UnknownPalette",
                validPicture,
                {"bsv2png", "@in.png", "@out.png", "--palette", "sepia"},
                "not 'sepia'",
                2},
        Refusal{"PaletteWithoutValue",
                validPicture,
                {"bsv2png", "@in.png", "@out.png", "--palette"},
                "needs a value",
                2},
        Refusal{"PaletteOnTheWrongCommand",
                validSheet,
                {"font", "@in.txt", "@out.fnt", "--palette=gradient"},
                "font takes no --palette",
                2},
        Refusal{"ScaleOutOfRange",
                validPicture,
                {"bsv2png", "@in.png", "@out.png", "--scale", "0"},
                "--scale",
                2},
        Refusal{"IndexModeWithAPalette",
                validPicture,
                {"png2bsv", "@in.png", "@out.bsv", "--by-index", "--palette", "gradient"},
                "takes --palette or --by-index, not both",
                2},
        Refusal{"IndexModeOnTheWrongCommand",
                validPicture,
                {"bsv2png", "@in.png", "@out.png", "--by-index"},
                "bsv2png takes no --by-index",
                2}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// One command that would succeed, run against an output path that is already taken.
struct ForceCase {
    const char* name;
    Prepare prepare;
    std::vector<std::string> arguments;  // the output is always "@out"
    // Compared with the first bytes of the new file, which is enough to show that the old contents
    // are gone and the right kind of file came.
    std::vector<std::uint8_t> expectedStart;
};
// Test listings show the case by its name.
void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }

class AssetToolForce : public ::testing::TestWithParam<ForceCase> {};

// Runs the same command twice on an output that exists. Without --force it has to fail, mention
// the option and leave the old bytes; with it, it has to replace the file and leave no other name
// behind. The order matters, because the second run destroys the contents the first one is checked
// against.
TEST_P(AssetToolForce, KeepsAnExistingOutputUnlessForced) {
    const ForceCase& c = GetParam();
    const TemporaryDirectory dir;
    c.prepare(dir);
    dir.write("out", std::string("old contents"));
    const std::vector<std::string> arguments = resolved(dir, c.arguments);

    const ToolRun refused = runAssets(arguments);
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.errors.find("--force"), std::string::npos) << refused.errors;
    // Read back between the runs, since the message alone would not show that the file was left as
    // it was.
    const std::vector<std::uint8_t> old = dir.read("out");
    EXPECT_EQ(std::string(old.begin(), old.end()), "old contents");

    std::vector<std::string> forced = arguments;
    // begin() + 1 is the place right after the command name, ahead of the file arguments.
    forced.insert(forced.begin() + 1, "--force");  // options may stand anywhere
    const std::vector<std::string> before = fileNamesIn(dir.path());
    const ToolRun replaced = runAssets(forced);
    ASSERT_EQ(replaced.exitStatus, 0) << replaced.errors;
    const std::vector<std::uint8_t> written = dir.read("out");
    // std::equal below reads as many bytes from the new file as expectedStart has, so a shorter
    // file must end the test here.
    ASSERT_GE(written.size(), c.expectedStart.size());
    EXPECT_TRUE(std::equal(c.expectedStart.begin(), c.expectedStart.end(), written.begin()));
    EXPECT_EQ(fileNamesIn(dir.path()), before) << "the temporary file must be renamed into place";
}

void validBsv(const TemporaryDirectory& dir) {
    dir.write("in.bsv", reference::memoryImage(reference::imageBlock(1, 1, {7})));
}
void validFont(const TemporaryDirectory& dir) {
    // The font comes from the tool's own font command, so the Font2Png case depends on that
    // command working too. The sheet in.txt stays in the directory beside it.
    validSheet(dir);
    ASSERT_EQ(runAssets({"font", (dir / "in.txt").string(), (dir / "in.fnt").string()}).exitStatus, 0);
}

// The eight bytes that every PNG file starts with.
const std::vector<std::uint8_t> pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Both tests of this fixture run for these five cases, the one above and the one on devices and
// pipes below. 0xFD is the first byte of a memory-image file. Settings has no such mark: its file
// starts with 24 records of 4 zero bytes, which makes the 96 zeros.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, AssetToolForce,
    ::testing::Values(ForceCase{"Png2Bsv", validPicture, {"png2bsv", "@in.png", "@out"}, {0xFD}},
                      ForceCase{"Bsv2Png", validBsv, {"bsv2png", "@in.bsv", "@out"}, pngSignature},
                      ForceCase{"Font", validSheet, {"font", "@in.txt", "@out"}, {0xFD}},
                      ForceCase{"Font2Png", validFont, {"font2png", "@in.fnt", "@out"}, pngSignature},
                      ForceCase{
                          "Settings", noInput, {"settings", "@out", "25"}, std::vector<std::uint8_t>(96, 0)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// --force replaces a regular file only: a device node, a named pipe, or a link to either is
// refused as it is, and left as it was (/dev/null given as the output to "just check").
TEST_P(AssetToolForce, NeverReplacesADeviceOrAPipeEvenWhenForced) {
    const ForceCase& c = GetParam();
    const TemporaryDirectory dir;
    c.prepare(dir);
    // Device 1, 3 is the null device on Linux. Making a node needs a privilege that ordinary users
    // lack; mknod then fails with EPERM, which is accepted, and the two device entries are left
    // out. Another error ends the test.
    const bool nodeMade = ::mknod((dir / "device").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
    ASSERT_TRUE(nodeMade || errno == EPERM) << std::strerror(errno);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // The target is relative and is looked up from the link's own directory. Without the node this
    // link leads nowhere, and its entry is skipped below.
    std::filesystem::create_symlink("device", dir / "link-to-device");
    std::filesystem::create_symlink("pipe", dir / "link-to-pipe");
    // kind is the wording the message must use. A link is reported under its own name but with the
    // kind of what it leads to.
    struct Node {
        const char* name;
        const char* kind;
        bool needsNode;
    };
    const Node nodes[] = {{"device", "a character device", true},
                          {"pipe", "a pipe", false},
                          {"link-to-device", "a character device", true},
                          {"link-to-pipe", "a pipe", false}};
    const std::vector<std::string> before = fileNamesIn(dir.path());
    for (const Node& node : nodes) {
        if (node.needsNode && !nodeMade) continue;  // mknod is not permitted here
        std::vector<std::string> arguments = resolved(dir, c.arguments);
        // The cases name their output "@out", so after resolving, that path is swapped for the
        // node's. No file "out" is created in this test.
        std::replace(arguments.begin(), arguments.end(), (dir / "out").string(), (dir / node.name).string());
        arguments.insert(arguments.begin() + 1, "--force");
        const ToolRun run = runAssets(arguments);
        EXPECT_EQ(run.exitStatus, 1) << node.name;
        EXPECT_NE(run.errors.find(std::string(node.name) + " is " + node.kind +
                                  ": give the name of a file to write"),
                  std::string::npos)
            << node.name << ": " << run.errors;
        // A leftover temporary file would show here, after the entry that caused it.
        EXPECT_EQ(fileNamesIn(dir.path()), before) << node.name;
    }
    // lstat looks at the entry itself and does not follow links, so a node that had been replaced
    // by a regular file or a link would fail these checks.
    struct stat info {};
    if (nodeMade) {
        EXPECT_TRUE(::lstat((dir / "device").c_str(), &info) == 0 && S_ISCHR(info.st_mode));
    }
    EXPECT_TRUE(::lstat((dir / "pipe").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    // Writing through a rename would have put a regular file in the link's place, so the links are
    // checked as well as what they lead to.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link-to-device"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link-to-pipe"));
}

TEST(AssetToolSettings, WritesTwentyFiveRecordsWithTheValueInTheLast) {
    const TemporaryDirectory dir;
    const ToolRun run = runAssets({"settings", (dir / "ruk.set").string(), "-2.5"});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    const std::vector<std::uint8_t> records = dir.read("ruk.set");
    // 25 records of 4 bytes. The checks below reach up to byte 99, so another size ends the test
    // here.
    ASSERT_EQ(records.size(), 100u);
    // Bytes 0 to 95 are the first 24 records; the last one starts at 24 * 4 = 96.
    EXPECT_TRUE(std::all_of(records.begin(), records.begin() + 96, [](std::uint8_t b) { return b == 0; }));
    // -2.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(reference::leFloatAt(records, 96), -2.5f);
}

TEST(AssetToolHelp, PrintsUsageAndSucceeds) {
    // The usage text is looked for in the standard output, where a successful run puts it, and not
    // among the errors.
    const ToolRun run = runAssets({"--help"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.output.find("png2bsv"), std::string::npos);
    EXPECT_NE(run.output.find("font2png"), std::string::npos);
}

}  // namespace

namespace {

// What the intro will draw, said on writing the setting: a count below 1 draws nothing, and the
// orbit scene has room for 100 dots.
TEST(AssetToolSettings, SaysWhatTheIntroDrawsForTheValue) {
    // The star counts agree with the setting divided by 5 and rounded: 3 gives 0.6 and so 1 star,
    // 32767 gives 6553.4 and so 6553. The dots stop at 100. The singular "1 star and 1 dot" is
    // checked too.
    const struct {
        const char* value;
        const char* summary;
    } cases[] = {
        {"500", "setting 500: 100 stars and 100 dots"}, {"0", "setting 0: no stars and no dots"},
        {"-1", "setting -1: no stars and no dots"},     {"-500", "setting -500: no stars and no dots"},
        {"3", "setting 3: 1 star and 1 dot"},           {"32767", "setting 32767: 6553 stars and 100 dots"},
    };
    for (const auto& c : cases) {
        // A new directory for each value, because the tool would refuse to write over the ruk.set
        // of the one before.
        const TemporaryDirectory dir;
        const ToolRun run = runAssets({"settings", (dir / "ruk.set").string(), c.value});
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        // The whole output is compared, so it has to be this one line, with the path as it was
        // given.
        EXPECT_EQ(run.output, (dir / "ruk.set").string() + ": " + c.summary + "\n");
    }
}

// ---- Inputs of any size, outputs over inputs ---------------------------------------------------

constexpr std::uintmax_t twoGigabytes = std::uintmax_t{2} << 30;
// The address space each run is held to (`ulimit -v`, KiB): a tool that read a 2 GB input into
// memory could not, and ends with "out of memory" instead of naming the size.
constexpr int addressSpaceKib = 50 * 1024;
// A sanitizer's shadow memory alone is larger than that: its builds run these without the bound.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// A file of 2 GB that takes no room on disk: its start as given, the rest a hole.
void sparseFile(const TemporaryDirectory& dir, const std::string& name,
                const std::vector<std::uint8_t>& start) {
    // The start is written first and the file then extended; the added part reads as zeros. In the
    // other order, the write would replace the long file with a short one.
    dir.write(name, start);
    std::filesystem::resize_file(dir / name, twoGigabytes);
}

// Like a Refusal, but for inputs of 2 GB, which need their own way of starting the tool.
struct HugeInput {
    const char* name;
    Prepare prepare;
    std::vector<std::string> arguments;
    std::string expectedInMessage;
};
// GoogleTest finds this overload through the type of its argument, so it has to stay in the same
// namespace as the struct.
void PrintTo(const HugeInput& c, std::ostream* os) { *os << c.name; }

class AssetToolHugeInput : public ::testing::TestWithParam<HugeInput> {};

// Runs the tool under a memory limit on a 2 GB input. It must fail with its own message and not
// for lack of memory, which shows that the size is checked before the contents are read in.
TEST_P(AssetToolHugeInput, IsRefusedInLittleMemoryWithItsSize) {
    const HugeInput& c = GetParam();
    const TemporaryDirectory dir;
    c.prepare(dir);
    const std::vector<std::string> before = fileNamesIn(dir.path());
    // The shell sets the limit on itself and then becomes the tool through exec, so the tool
    // inherits the limit and its exit status comes back unchanged. After -c and the script, the
    // next argument is $0, here the program, and the rest are "$@". Because of the &&, a limit
    // that cannot be set ends the run instead of letting it go on without one.
    std::vector<std::string> arguments{
        "-c",
        (sanitized ? std::string() : "ulimit -v " + std::to_string(addressSpaceKib) + " && ") +
            "exec \"$0\" \"$@\"",
        builtProgram("zarizuda-assets")};
    // Passed as separate arguments and not pasted into the script, so a path with spaces or quotes
    // needs no escaping.
    for (const std::string& argument : resolved(dir, c.arguments)) arguments.push_back(argument);
    const ToolRun run = runProgram("/bin/sh", arguments);
    EXPECT_EQ(run.exitStatus, 1) << run.errors << run.output;
    EXPECT_EQ(fileNamesIn(dir.path()), before);
    // The two streams are joined because the message is looked for wherever the command prints it.
    const std::string said = run.errors + run.output;
    EXPECT_NE(said.find(c.expectedInMessage), std::string::npos) << said;
    EXPECT_EQ(said.find("out of memory"), std::string::npos) << said;
}

// The file opens with a complete, valid sheet, so its size is the reason left to refuse it.
void hugeSheet(const TemporaryDirectory& dir) {
    const std::string sheet = glyphSheet(1, 0, 26);
    sparseFile(dir, "in.txt", std::vector<std::uint8_t>(sheet.begin(), sheet.end()));
}
void hugeFont(const TemporaryDirectory& dir) {
    sparseFile(dir, "in.fnt", reference::memoryImage(reference::FontData::solidGlyphs(7, 15, 26, 9).bytes()));
}
// Nothing but zeros, so the first byte is not FD hex either. For bsv2png the size is expected to
// be named first; the check command is expected to complain about that byte.
void hugeBsv(const TemporaryDirectory& dir) { sparseFile(dir, "in.bsv", {}); }
// A valid picture with 2 GB after its end.
void paddedPng(const TemporaryDirectory& dir) {
    validPicture(dir);
    // The small picture is read before sparseFile() runs, so its bytes are at hand when the same
    // name is written again and extended.
    sparseFile(dir, "in.png", dir.read("in.png"));
}
void folderWithAHugePicture(const TemporaryDirectory& dir) {
    // The font is made in the test's directory and then moved into the folder under the name the
    // check looks for. A rename within one directory tree copies no data, so the 2 GB still take
    // no room.
    std::filesystem::create_directory(dir / "run");
    hugeFont(dir);
    std::filesystem::rename(dir / "in.fnt", dir / "run" / "obli.fnt");
    sparseFile(dir, "run/mermer.bsv", {});
}

// Comes to "2147483648 bytes; ", the size found, which the cases put in front of the limit for
// their kind of file.
const std::string sizeFound = std::to_string(twoGigabytes) + " bytes; ";

// The four conversions name the size found and their own limit: 1048576 is 1024 * 1024, and
// 16777216 is sixteen times that. The check is different and has no size in its message.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, AssetToolHugeInput,
    ::testing::Values(HugeInput{"Font",
                                hugeSheet,
                                {"font", "@in.txt", "@out.fnt"},
                                sizeFound + "a font sheet is at most 1048576"},
                      HugeInput{"Font2Png",
                                hugeFont,
                                {"font2png", "@in.fnt", "@out.png"},
                                sizeFound + "a font file is at most 65543"},
                      HugeInput{"Bsv2Png",
                                hugeBsv,
                                {"bsv2png", "@in.bsv", "@out.png"},
                                sizeFound + "a picture file is at most 65543"},
                      HugeInput{"Png2Bsv",
                                paddedPng,
                                {"png2bsv", "@in.png", "@out.bsv"},
                                sizeFound + "a PNG picture is at most 16777216"},
                      // The check reads what the intro reads, and tells of the picture as the intro finds it.
                      HugeInput{"Check",
                                folderWithAHugePicture,
                                {"check", "@run"},
                                "mermer.bsv: is not a memory-image file"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// One conversion whose output path leads back to its own input.
struct OverInput {
    const char* name;
    Prepare prepare;
    // A plain name without the @, because the test uses it both as a file name and, with the @
    // added, as an argument.
    std::string input;
    std::string command;
    std::string outputPath;  // another path to the input
};
void PrintTo(const OverInput& c, std::ostream* os) { *os << c.name; }

class AssetToolOverInput : public ::testing::TestWithParam<OverInput> {};

// Even with --force the tool must refuse to write over the file it reads. Each case runs without
// the option and then with it, and the input's bytes are compared after each run.
TEST_P(AssetToolOverInput, IsRefusedWithOrWithoutForce) {
    const OverInput& c = GetParam();
    const TemporaryDirectory dir;
    c.prepare(dir);
    // Both extra names are made for every case, though a case uses at most one. The symbolic
    // link's target is looked up from its own directory, so the bare name is enough; a hard link
    // needs the full path, as it would otherwise be looked up from the current directory.
    std::filesystem::create_symlink(c.input, dir / "link");
    std::filesystem::create_hard_link(dir / c.input, dir / "hard-link");
    const std::vector<std::uint8_t> before = dir.read(c.input);
    for (const bool force : {false, true}) {
        std::vector<std::string> arguments{c.command, "@" + c.input, c.outputPath};
        if (force) arguments.push_back("--force");
        const ToolRun run = runAssets(resolved(dir, arguments));
        EXPECT_EQ(run.exitStatus, 1) << (force ? "with --force" : "without --force");
        // Without --force the existing output would be reason enough to refuse, so the wording is
        // checked to make sure that this is the reason given.
        EXPECT_NE(run.errors.find("is the input"), std::string::npos) << run.errors;
        EXPECT_EQ(dir.read(c.input), before);
    }
}

// The paths differ in how hard they are to recognise: the same text, the same file spelled with
// "./", a symbolic link, and a hard link. A hard link has no target to follow, so comparing
// resolved paths would miss it; the files' identity has to be compared.
INSTANTIATE_TEST_SUITE_P(
    EveryConversion, AssetToolOverInput,
    ::testing::Values(OverInput{"Png2BsvItself", validPicture, "in.png", "png2bsv", "@in.png"},
                      OverInput{"Png2BsvThroughALink", validPicture, "in.png", "png2bsv", "@link"},
                      OverInput{"Png2BsvThroughAHardLink", validPicture, "in.png", "png2bsv", "@hard-link"},
                      OverInput{"Bsv2PngItself", validBsv, "in.bsv", "bsv2png", "@./in.bsv"},
                      OverInput{"FontItself", validSheet, "in.txt", "font", "@in.txt"},
                      OverInput{"Font2PngThroughALink", validFont, "in.fnt", "font2png", "@link"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
