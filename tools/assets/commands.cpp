#include "commands.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "asset_error.h"
#include "font_file.h"
#include "font_sheet.h"
#include "glyph_sheet_image.h"
#include "image_block_codec.h"
#include "memory_image_codec.h"
#include "numeric/byte_order.h"
#include "output_file.h"
#include "palettes.h"
#include "png_io.h"

namespace {

constexpr std::size_t longestMemoryImageData = 0xFFFF;
constexpr std::size_t settingsRecordCount = 25;
constexpr std::size_t settingsRecordSize = 4;

const std::string& input(const CommandLine& line) { return line.operands[0]; }
const std::string& output(const CommandLine& line) { return line.operands[1]; }

void writeResult(const CommandLine& line, std::span<const std::uint8_t> bytes) {
    writeOutputFile(output(line), bytes, line.force);
}

void writePng(const CommandLine& line, IndexedImage image, const std::vector<Rgb8>& palette) {
    image.palette = palette;
    writeResult(line, encodeIndexedPng(line.scale ? scaledUp(image, *line.scale) : image));
}

void checkPictureIsBlock(const IndexedImage& image, const std::string& name) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) > highestAttribute) {
                throw AssetError(name + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                 ") uses palette entry " + std::to_string(image.at(x, y)) +
                                 "; only entries 0..15 (16 colours) are attributes");
            }
        }
    }
    const std::size_t size = imageBlockSize(image.width, image.height);
    if (size > longestMemoryImageData) {
        throw AssetError(name + ": a " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                         " picture takes " + std::to_string(size) +
                         " bytes as an image block, more than the 65535 a file holds");
    }
}

void pngToPicture(const CommandLine& line) {
    refuseExistingOutput(output(line), line.force);
    const IndexedImage image = readIndexedPng(input(line));
    if (image.width < 1 || image.height < 1) throw AssetError(input(line) + " is an empty picture");
    checkPictureIsBlock(image, input(line));
    writeResult(line, wrapMemoryImage(encodeImageBlock(image)));
}

std::vector<Rgb8> namedPalette(const std::optional<std::string>& name) {
    if (!name || *name == "default") return defaultPalette();
    if (*name == "gradient") return gradientPalette();
    throw AssetError("--palette is 'default' or 'gradient', not '" + *name + "'");
}

void pictureToPng(const CommandLine& line) {
    const std::vector<Rgb8> palette = namedPalette(line.palette);
    refuseExistingOutput(output(line), line.force);
    const std::vector<std::uint8_t> file = readWholeFile(input(line));
    writePng(line, decodeImageBlock(memoryImageData(file, input(line)), input(line)), palette);
}

void sheetToFont(const CommandLine& line) {
    refuseExistingOutput(output(line), line.force);
    const std::vector<std::uint8_t> text = readWholeFile(input(line));
    const GlyphSet font = parseFontSheet(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), input(line));
    writeResult(line, wrapMemoryImage(encodeFontData(font)));
}

void fontToPng(const CommandLine& line) {
    refuseExistingOutput(output(line), line.force);
    const std::vector<std::uint8_t> file = readWholeFile(input(line));
    const GlyphSet font = decodeFontData(memoryImageData(file, input(line)), input(line));
    writePng(line, drawGlyphSheet(font), starScenePalette());
}

float parseSettingValue(const std::string& text) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) {
        throw AssetError("the setting value must be a finite number, not '" + text + "'");
    }
    return value;
}

// The first operand is the output here: there is no input file.
void writeSettings(const CommandLine& line) {
    const float value = parseSettingValue(line.operands[1]);
    std::vector<std::uint8_t> records(settingsRecordCount * settingsRecordSize, 0);
    byte_order::writeLeFloat(records, (settingsRecordCount - 1) * settingsRecordSize, value);
    writeOutputFile(line.operands[0], records, line.force);
}

struct CommandEntry {
    std::string_view name;
    std::size_t operandCount;
    bool takesPalette;
    bool takesScale;
    void (*run)(const CommandLine&);
};

constexpr std::array<CommandEntry, 5> commands{{
    {"png2bsv", 2, false, false, pngToPicture},
    {"bsv2png", 2, true, true, pictureToPng},
    {"font", 2, false, false, sheetToFont},
    {"font2png", 2, false, true, fontToPng},
    {"settings", 2, false, false, writeSettings},
}};

const CommandEntry& findCommand(const std::string& name) {
    if (name.empty()) throw AssetError("no command given (see --help)");
    for (const CommandEntry& entry : commands) {
        if (entry.name == name) return entry;
    }
    throw AssetError("unknown command '" + name + "' (see --help)");
}

}  // namespace

void runCommand(const CommandLine& line) {
    const CommandEntry& entry = findCommand(line.command);
    if (line.operands.size() != entry.operandCount) {
        throw AssetError(line.command + " takes " + std::to_string(entry.operandCount) +
                         " file arguments, got " + std::to_string(line.operands.size()) + " (see --help)");
    }
    if (line.palette && !entry.takesPalette) throw AssetError(line.command + " takes no --palette");
    if (line.scale && !entry.takesScale) throw AssetError(line.command + " takes no --scale");
    entry.run(line);
}
