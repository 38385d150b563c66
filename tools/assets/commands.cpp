/*
 * Checks a parsed command line against a table of commands and runs the one it names. runCommand
 * settles operand counts and options first, so the command functions can index their operands
 * without testing again. A conversion refuses an existing output and a wrong kind of input, reads
 * and converts, then hands the bytes to writeOutputFile. The commands that make picture and font
 * files also pass a check that runs the intro's own reading over the result, so the tool and the
 * intro agree on what is acceptable. Refusals are thrown, as AssetUsageError for a wrong call and
 * AssetError for wrong content.
 */
#include "commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "asset_error.h"
#include "check_command.h"
#include "credits_check.h"
#include "font_check.h"
#include "font_file.h"
#include "font_sheet.h"
#include "glyph_sheet_image.h"
#include "image_block_codec.h"
#include "memory_image_codec.h"
#include "numeric/byte_order.h"
#include "numeric/error_stop.h"
#include "numeric/numeric_conventions.h"
#include "output_file.h"
#include "palettes.h"
#include "picture_check.h"
#include "png_io.h"
#include "text/credits_table.h"
#include "tune_check.h"

namespace {

// The size of encoded picture, in bytes, beyond which checkPictureIsBlock asks about the picture
// buffer before a file is written.
constexpr std::size_t longestMemoryImageData = 0xFFFF;
// 25 records of 4 bytes make a settings file of 100 bytes, each record holding one float.
constexpr std::size_t settingsRecordCount = 25;
constexpr std::size_t settingsRecordSize = 4;

// Meant for commands whose operands are input, then output. The settings command has its output
// first, and palette has a palette name there, so those two index the operands themselves.
const std::string& input(const CommandLine& line) { return line.operands[0]; }
const std::string& output(const CommandLine& line) { return line.operands[1]; }

// Without a check the default empty one is passed on, which is how the PNG outputs are written.
void writeResult(const CommandLine& line, std::span<const std::uint8_t> bytes,
                 const OutputCheck& check = {}) {
    writeOutputFile(output(line), bytes, line.force, check);
}

// Takes the image by value because it replaces the palette: the caller's pixels keep their
// attributes as indexes, and the palette chosen here decides the colours they show. Without
// --scale the image is encoded at its own size.
void writePng(const CommandLine& line, IndexedImage image, const std::vector<Rgb8>& palette) {
    image.palette = palette;
    writeResult(line, encodeIndexedPng(line.scale ? scaledUp(image, *line.scale) : image));
}

// Swaps only the advice and keeps the rest of the intro's wording. The advice that suits someone
// holding a finished file is of little use to the maker of its source.
AssetProblem withAdvice(AssetProblem problem, std::string advice) {
    problem.change = std::move(advice);
    return problem;
}

// Throws unless each pixel is a possible attribute and the size passes. The pixels are read row by
// row, so the one named is the first from the top left. With --by-index the indexes come straight
// from the PNG, and one such as 16 is stopped here before it is encoded.
void checkPictureIsBlock(const IndexedImage& image, const std::string& name) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) > image_block::highestAttribute) {
                throw AssetError(name + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                 ") uses palette entry " + std::to_string(image.at(x, y)) +
                                 "; only entries 0..15 (16 colours) are attributes");
            }
        }
    }
    // The picture's shape first: a maker who cut only its rows would still meet it. A block a
    // memory-image file cannot hold never reaches the intro's loader: its put in the picture
    // buffer says why.
    if (const auto problem = pictureShapeProblem(image.width, image.height))
        throw AssetError(describeProblem(name, withAdvice(*problem, "make it smaller")));
    // A block within the limit is not asked about the buffer here; pngToPicture gets that answer
    // from checkPictureFile once the file is written.
    if (imageBlockBytes(image.width, image.height) > longestMemoryImageData) {
        if (const auto problem = pictureBufferProblem(image.width, image.height))
            throw AssetError(describeProblem(name, withAdvice(*problem, fewerRowsAdvice(image.width))));
    }
}

std::string hexColour(Rgb8 colour) {
    // Room for '#', six hex digits and the closing zero. Red 255, green 128 and blue 0 give
    // "#ff8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

// Each pixel's colour picks the attribute of that colour in the palette (the gradient unless
// --palette names another), whatever index an editor gave it: GIMP and ImageMagick write the
// colours in orders of their own.
IndexedImage inPaletteOrder(const IndexedImage& image, const std::string& paletteName,
                            const std::string& name) {
    const std::vector<Rgb8> palette = namedPalette(paletteName);
    IndexedImage mapped(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // at() throws for a pixel whose index lies beyond the image's palette, where [] would
            // read past the end.
            const Rgb8 colour = image.palette.at(image.at(x, y));
            // Only an exact match counts; no nearest colour is looked for. Where a palette holds a
            // colour twice, find stops at the first, so the lower attribute is used.
            const auto found = std::find(palette.begin(), palette.end(), colour);
            if (found == palette.end()) {
                throw AssetError(
                    name + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                    hexColour(colour) + ", not a colour of the " + paletteName +
                    " palette, the picture's attributes; map the picture onto them first (zarizuda-assets "
                    "palette " +
                    std::string(gradientWithoutBlack) + " no-black.png; convert " + name +
                    " -remap no-black.png PNG8:" + name +
                    "), or give --by-index to take each pixel's "
                    "palette index as its attribute");
            }
            // The distance from the start of the palette is the attribute: a pixel with index 7
            // whose colour is the palette's fourth entry becomes 3.
            mapped.set(x, y, static_cast<std::uint8_t>(found - palette.begin()));
        }
    }
    return mapped;
}

// A file of another kind than the command takes is named for what it is, with the command that
// takes it.
void refuseOtherKind(const std::string& name, std::string_view takes, std::string_view hint) {
    const std::string kind = problem_text::kindOf(name);
    // An empty kind is let through, leaving it to the reader that follows to say what is wrong.
    // Comparing only the start allows a kind that goes on with further detail after the expected
    // words.
    if (kind.empty() || kind.starts_with(takes)) return;
    throw AssetError(name + ": is " + kind + ", not " + std::string(takes) + "; " + std::string(hint));
}

void refuseUnlessIntroTakes(const std::optional<AssetProblem>& problem, const std::string& name) {
    if (problem) throw AssetError(describeProblem(name, *problem));
}

// A picture png2bsv made that the intro refuses: its words, with advice for the maker of the PNG.
void refuseUnlessIntroTakesPicture(const std::optional<AssetProblem>& problem, const IndexedImage& image,
                                   const std::string& name) {
    if (problem) throw AssetError(describeProblem(name, withAdvice(*problem, fewerRowsAdvice(image.width))));
}

// An existing output is refused before the PNG is read. The attributes must be settled before
// checkPictureIsBlock, because it judges the values that encodeImageBlock will store.
int pngToPicture(const CommandLine& line) {
    refuseExistingOutput(output(line), line.force);
    refuseOtherKind(input(line), "a PNG image", "bsv2png and font2png turn such a file into a PNG");
    IndexedImage image = readIndexedPng(input(line));
    // The loops over the pixels would simply do nothing for such an image, so it has to be caught
    // here.
    if (image.width < 1 || image.height < 1) throw AssetError(input(line) + " is an empty picture");
    // With --by-index the PNG's indexes are kept as they are; otherwise they are replaced by the
    // position of their colour in the palette.
    if (!line.byIndex) image = inPaletteOrder(image, line.palette.value_or("gradient"), input(line));
    checkPictureIsBlock(image, input(line));
    // The problem is found in the written file but reported under the name of the PNG, which is
    // the file the user can change. The lambda holds references to line and image, both of which
    // live until writeResult returns.
    writeResult(line, wrapMemoryImage(encodeImageBlock(image)),
                [&line, &image](const std::filesystem::path& written) {
                    refuseUnlessIntroTakesPicture(checkPictureFile(written).problem, image, input(line));
                });
    return 0;
}

// The picture is shown as the intro shows it: put from its buffer, in the gradient's colours.
int pictureToPng(const CommandLine& line) {
    const std::vector<Rgb8> palette = namedPalette(line.palette.value_or("gradient"));
    refuseExistingOutput(output(line), line.force);
    // The size is tested before the contents are looked at, so a huge file given by mistake is
    // turned away early.
    refuseLargerThan(input(line), largestMemoryImageFile, "a picture file");
    refuseOtherKind(input(line), "a picture file", "font2png converts a font, png2bsv a PNG image");
    PictureVerdict verdict = checkPictureFile(input(line));
    refuseUnlessIntroTakes(verdict.problem, input(line));
    // The picture may be moved out only after the problem has been ruled out; verdict is not used
    // again.
    writePng(line, std::move(verdict.picture), palette);
    return 0;
}

// The file is what gets read, the name is what messages show. They differ when a freshly written
// font is checked on behalf of its glyph sheet. The font is held against the built-in credits, and
// only the first of its problems is reported.
FontVerdict checkedFont(const std::filesystem::path& file, const std::string& name) {
    FontVerdict verdict = checkFontFile(file, CreditsTable::ourRecords());
    if (!verdict.problems.empty()) throw AssetError(describeProblem(name, verdict.problems.front()));
    return verdict;
}

int sheetToFont(const CommandLine& line) {
    refuseExistingOutput(output(line), line.force);
    refuseOtherKind(
        input(line), "a glyph sheet text",
        "font takes the glyphs written as text (see --help); font2png shows a font file as a PNG");
    const std::vector<std::uint8_t> text = readTextSource(input(line), largestFontSheet, "a font sheet");
    // The parser gets a view into text, so text must stay in scope for the call.
    const GlyphSet font = parseFontSheet(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), input(line));
    // checkedFont is called for its exception alone; the verdict it returns is dropped.
    writeResult(line, wrapMemoryImage(encodeFontData(font)),
                [&line](const std::filesystem::path& written) { checkedFont(written, input(line)); });
    return 0;
}

// The letters as the renderer draws them; a font the intro refuses is refused here too.
int fontToPng(const CommandLine& line) {
    refuseExistingOutput(output(line), line.force);
    refuseLargerThan(input(line), largestMemoryImageFile, "a font file");
    refuseOtherKind(input(line), "a font file",
                    "bsv2png converts a picture, font makes a font from a glyph sheet");
    const FontVerdict verdict = checkedFont(input(line), input(line));
    writePng(line, drawGlyphSheet(verdict.letters), starScenePalette());
    return 0;
}

// The extension of the output picks the format, and the comparison is exact, so ".GPL" is refused.
// The first operand is a palette name, not a file.
int writePalette(const CommandLine& line) {
    const std::vector<Rgb8> palette = paletteToWrite(line.operands[0]);
    const std::filesystem::path file = line.operands[1];
    if (file.extension() == ".gpl") {
        const std::string text = gimpPaletteText(line.operands[0], palette);
        // The span covers text.size() bytes, so the string's closing zero is not written.
        writeOutputFile(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                        line.force);
    } else if (file.extension() == ".png") {
        writeOutputFile(file, encodeIndexedPng(paletteSwatch(palette)), line.force);
    } else {
        throw AssetError(file.string() +
                         ": a palette is written as .gpl (GIMP) or .png (a swatch); name the file so");
    }
    return 0;
}

float parseSettingValue(const std::string& text) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // strtof stops at the first character it cannot use, so "12x" leaves end short of the text's
    // end. Empty text needs its own test: end would equal both start and end, and the result 0
    // would pass. "nan", "inf" and values too large for a float fail isfinite.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) {
        throw AssetError("the setting value must be a finite number, not '" + text + "'");
    }
    try {
        // Called only to see whether it throws. The unrounded value is returned, since the file
        // stores a float and the intro does the rounding.
        roundToInt(value);
    } catch (const ErrorStop& stop) {
        throw AssetError("the setting " + text +
                         " is one the intro cannot round to a 16-bit integer (it stops with \"" +
                         stop.message() + "\" when it reads the setting); give a value from -32768 to 32767");
    }
    return value;
}

// The first operand is the output here: there is no input file.
int writeSettings(const CommandLine& line) {
    const float value = parseSettingValue(line.operands[1]);
    std::vector<std::uint8_t> records(settingsRecordCount * settingsRecordSize, 0);
    // The last record starts at (25 - 1) * 4 = 96 and fills bytes 96 to 99, low byte first. The
    // records before it stay zero.
    byte_order::writeLeFloat(records, (settingsRecordCount - 1) * settingsRecordSize, value);
    writeOutputFile(line.operands[0], records, line.force);
    // The same rounding has already succeeded in parseSettingValue, so it does not stop here after
    // the file is written.
    std::cout << line.operands[0] << ": " << settingSummary(roundToInt(value)) << '\n';
    return 0;
}

// One row of the command table: the limits runCommand enforces before it calls run.
struct CommandEntry {
    std::string_view name;
    std::size_t fewestOperands;
    std::size_t mostOperands;
    bool convertsAFile;  // operands: input, then output
    bool takesPalette;
    bool takesScale;
    int (*run)(const CommandLine&);
};

// The array size must be raised along with a new row, and usageText lists the commands separately.
// run may rely on the operand counts in its row, so lowering a minimum means looking at the
// operands that function indexes.
constexpr std::array<CommandEntry, 9> commands{{
    {"png2bsv", 2, 2, true, true, false, pngToPicture},
    {"bsv2png", 2, 2, true, true, true, pictureToPng},
    {"font", 2, 2, true, false, false, sheetToFont},
    {"font2png", 2, 2, true, false, true, fontToPng},
    {"settings", 2, 2, false, false, false, writeSettings},
    {"palette", 2, 2, false, false, false, writePalette},
    {"check", 0, 1, false, false, false, checkFolder},
    {"credits", 2, 2, false, false, false, checkCreditsSource},
    {"tune", 1, 1, false, false, false, checkTuneSource},
}};

// The name must match exactly, case included. The reference returned points into the constant
// table and stays valid for the whole run.
const CommandEntry& findCommand(const std::string& name) {
    if (name.empty()) throw AssetUsageError("no command given (see --help)");
    for (const CommandEntry& entry : commands) {
        if (entry.name == name) return entry;
    }
    throw AssetUsageError("unknown command '" + name + "' (see --help)");
}

}  // namespace

int runCommand(const CommandLine& line) {
    const CommandEntry& entry = findCommand(line.command);
    const std::size_t given = line.operands.size();
    if (given < entry.fewestOperands || given > entry.mostOperands) {
        // A fixed count is written as one number, such as "2" for png2bsv; check, with 0 or 1,
        // reads "0 to 1".
        const std::string expected =
            entry.fewestOperands == entry.mostOperands
                ? std::to_string(entry.mostOperands)
                : std::to_string(entry.fewestOperands) + " to " + std::to_string(entry.mostOperands);
        throw AssetUsageError(line.command + " takes " + expected + " file arguments, got " +
                              std::to_string(given) + " (see --help)");
    }
    if (line.palette && !entry.takesPalette) throw AssetUsageError(line.command + " takes no --palette");
    if (line.scale && !entry.takesScale) throw AssetUsageError(line.command + " takes no --scale");
    // Only one command takes this option, so it is tested by name instead of by a column in the
    // table.
    if (line.byIndex && line.command != "png2bsv")
        throw AssetUsageError(line.command + " takes no --by-index");
    if (line.palette) {
        try {
            // The palette itself is not needed yet. Looking it up here turns an unknown name into
            // a usage error before any file is touched.
            namedPalette(*line.palette);
        } catch (const AssetError& unknown) {
            throw AssetUsageError(unknown.what());
        }
    }
    if (line.palette && line.byIndex)
        throw AssetUsageError(line.command + " takes --palette or --by-index, not both");
    // Limited to true conversions: for palette and settings the first operand is not an input
    // file, and comparing it with the second would mean nothing.
    if (entry.convertsAFile) refuseOutputOverInput(output(line), input(line));
    return entry.run(line);
}
