/*
 * Parses the text sheet of a font into a GlyphSet in one pass over its numbered lines. parse picks
 * a handler by the first word of a content line, while readGlyph takes the pixel rows that follow
 * from the same cursor. The header must precede the glyphs, since it fixes their size, and a
 * legend entry must precede the rows that use it. The first fault ends the parse with an
 * AssetError that names the source and the line.
 */
#include "font_sheet.h"

#include <array>
#include <charconv>
#include <optional>
#include <sstream>
#include <vector>

#include "asset_error.h"
#include "display/image_block.h"

namespace {

constexpr int largestCellSide = 256;
// The renderer draws the letters A to Z (glyphs 1 to 26) and nothing else.
constexpr std::size_t largestGlyphCount = 26;

struct SheetLine {
    int number;
    std::string text;
};

std::string trimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::vector<SheetLine> splitLines(std::string_view text) {
    std::vector<SheetLine> lines;
    std::size_t start = 0;
    int number = 1;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back({number++, trimRight(std::string(text.substr(start, end - start)))});
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> result;
    for (std::string word; stream >> word;) result.push_back(word);
    return result;
}

std::optional<int> wholeNumber(const std::string& word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a number, so 8x is refused, as is +8, which from_chars does not
    // accept. A minus sign does pass, so callers check the range themselves.
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

class SheetParser {
public:
    SheetParser(std::string_view text, std::string sourceName)
        : lines_(splitLines(text)), source_(std::move(sourceName)) {}

    GlyphSet parse() {
        while (const SheetLine* line = nextContentLine()) {
            const auto fields = words(line->text);
            if (fields[0] == "font") {
                readHeader(*line, fields);
            } else if (fields[0] == "legend") {
                readLegendEntry(*line, fields);
            } else if (fields[0] == "glyph") {
                readGlyph(*line, fields);
            } else {
                fail(*line, "expected 'font', 'legend' or 'glyph', found '" + fields[0] + "'");
            }
        }
        if (!headerSeen_) fail(lines_.back(), "no 'font width W height H' line");
        if (set_.glyphs.empty()) fail(lines_.back(), "no glyphs");
        return set_;
    }

private:
    [[noreturn]] void fail(const SheetLine& line, const std::string& message) const {
        throw AssetError(source_ + ":" + std::to_string(line.number) + ": " + message);
    }

    const SheetLine* nextContentLine() {
        while (next_ < lines_.size()) {
            const SheetLine& line = lines_[next_++];
            // A semicolon opens a comment only in the first column. The rows of a glyph do not
            // come through here, so in them a semicolon is a character like the others and a blank
            // line is not skipped.
            if (!line.text.empty() && line.text.find_first_not_of(" \t") != std::string::npos &&
                line.text[0] != ';') {
                return &line;
            }
        }
        return nullptr;
    }

    void readHeader(const SheetLine& line, const std::vector<std::string>& fields) {
        if (headerSeen_) fail(line, "a second 'font' line");
        if (fields.size() != 5 || fields[1] != "width" || fields[3] != "height")
            fail(line, "expected 'font width W height H'");
        const auto width = wholeNumber(fields[2]);
        const auto height = wholeNumber(fields[4]);
        // The largest value is 255 because a cell is one pixel larger than the value, here 256.
        if (!width || !height || *width < 0 || *height < 0 || *width >= largestCellSide ||
            *height >= largestCellSide) {
            fail(line,
                 "width and height must be whole numbers from 0 to " + std::to_string(largestCellSide - 1));
        }
        set_.widthValue = *width;
        set_.heightValue = *height;
        headerSeen_ = true;
    }

    void readLegendEntry(const SheetLine& line, const std::vector<std::string>& fields) {
        if (fields.size() != 3 || fields[1].size() != 1)
            fail(line, "expected 'legend C N' with one character C");
        const auto attribute = wholeNumber(fields[2]);
        if (!attribute || *attribute < 0 || *attribute > image_block::highestAttribute)
            fail(line, "an attribute is 0..15");
        // Through unsigned char, a byte above 127 becomes an index from 128 to 255 instead of a
        // negative one where char is signed.
        const auto character = static_cast<unsigned char>(fields[1][0]);
        if (legend_[character]) fail(line, "'" + fields[1] + "' is already in the legend");
        legend_[character] = static_cast<std::uint8_t>(*attribute);
    }

    void readGlyph(const SheetLine& line, const std::vector<std::string>& fields) {
        if (!headerSeen_) fail(line, "the 'font' line must come before the glyphs");
        // Must come before the letter is computed: 26 stored glyphs would give 64 + 27 = 91, one
        // past Z at 90. With none stored, 65 is A.
        if (set_.glyphs.size() >= largestGlyphCount) {
            fail(line,
                 "'" + line.text + "' is never drawn: the renderer draws only the letters A to Z; remove it");
        }
        const auto expected = static_cast<char>(64 + set_.glyphs.size() + 1);
        if (fields.size() != 2 || fields[1].size() != 1 || fields[1][0] != expected) {
            fail(line, "expected 'glyph " + std::string(1, expected) + "' (glyphs go in order from A)");
        }
        IndexedImage glyph(set_.cellWidth(), set_.cellHeight());
        for (int y = 0; y < glyph.height; ++y) readGlyphRow(line, y, glyph);
        set_.glyphs.push_back(std::move(glyph));
    }

    void readGlyphRow(const SheetLine& glyphLine, int y, IndexedImage& glyph) {
        // Applies only when no line is left. If the sheet ends in a newline, the empty last line
        // is read as a row and refused for its 0 characters.
        if (next_ >= lines_.size()) fail(lines_.back(), "glyph " + words(glyphLine.text)[1] + " ends early");
        const SheetLine& row = lines_[next_++];
        if (static_cast<int>(row.text.size()) != glyph.width) {
            fail(row, "a glyph row has " + std::to_string(glyph.width) + " characters, this one " +
                          std::to_string(row.text.size()));
        }
        for (int x = 0; x < glyph.width; ++x) {
            const auto character = static_cast<unsigned char>(row.text[static_cast<std::size_t>(x)]);
            if (!legend_[character])
                fail(row, "'" + std::string(1, static_cast<char>(character)) + "' is not in the legend");
            glyph.set(x, y, *legend_[character]);
        }
    }

    std::vector<SheetLine> lines_;
    std::string source_;
    // Index of the next unread line, shared by nextContentLine and readGlyphRow, so parse does not
    // meet the rows of a glyph as keywords.
    std::size_t next_ = 0;
    bool headerSeen_ = false;
    // One slot per byte value; an empty optional means not in the legend, which keeps it apart
    // from attribute 0.
    std::array<std::optional<std::uint8_t>, 256> legend_{};
    GlyphSet set_;
};

}  // namespace

GlyphSet parseFontSheet(std::string_view text, const std::string& sourceName) {
    return SheetParser(text, sourceName).parse();
}
