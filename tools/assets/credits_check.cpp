/*
 * Tries out a credits source by reading and drawing it as the intro does, with a font given by the
 * user. checkCreditsSource splits the source into records and feeds them to one CreditsChecker,
 * which reads the items through CreditsTable and draws each on a surface in memory. The pixels are
 * not looked at; what matters is whether the renderer throws. The checker gathers problems and
 * counts over all records, so its summary is asked for only after the last one and only when there
 * are no problems.
 */
#include "credits_check.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

#include "asset_error.h"
#include "asset_problem.h"
#include "display/display_surface.h"
#include "display/memory_image_file.h"
#include "effects/scene_constants.h"
#include "font_check.h"
#include "font_file.h"
#include "font_sheet.h"
#include "maker_sources.h"
#include "numeric/byte_order.h"
#include "numeric/error_stop.h"
#include "output_file.h"
#include "text/bitmap_font.h"
#include "text/credits_table.h"
#include "text/text_line_renderer.h"

namespace {

// The view does not own its bytes, so the vector has to outlive each use of it.
std::string_view textOf(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The font as the intro would hold it: a font file through the intro's loader, a glyph sheet as
// the font command would build it.
BitmapFont fontFrom(const std::string& name) {
    const std::vector<std::uint8_t> bytes =
        readTextSource(name, largestFontSheet, "a font file or glyph sheet");
    // The first byte tells the two kinds apart: the identifier of a memory image means a font
    // file, and anything else, an empty file included, is parsed as a glyph sheet.
    if (!bytes.empty() && bytes[0] == MemoryImageFile::identifier) {
        try {
            return loadFont(name);
        } catch (const ErrorStop& stop) {
            // Only the load's own problem is wanted: no credits are drawn.
            const FontVerdict verdict = checkFontFile(name, {});
            // A fallback for a load that stopped although checkFontFile finds nothing to name: the
            // bare message is better than no reason at all.
            if (verdict.problems.empty()) throw AssetError(name + ": " + stop.message());
            throw AssetError(describeProblem(name, verdict.problems.front()));
        }
    }
    // Encoded as sheetToFont does it, but without the memory-image wrapper, because the data goes
    // straight into the font's storage.
    const std::vector<std::uint8_t> data = encodeFontData(parseFontSheet(textOf(bytes), name));
    const float stride = glyphStride(byte_order::readLeFloat(data, 0), byte_order::readLeFloat(data, 4));
    BitmapFont font;
    // The array must get its size before storage() is called, as the span describes the buffer of
    // that moment. The size comes from the floats at the start of the data itself.
    font.reallocate(fontUpperBound(byte_order::readLeFloat(data, 8), stride));
    const std::span<std::uint8_t> storage = font.storage();
    // The shorter of the two lengths is copied, so neither the data nor the storage is overrun
    // when they differ.
    std::copy_n(data.begin(), std::min(data.size(), storage.size()), storage.begin());
    return font;
}

// One character of the source as the maker typed it: a UTF-8 sequence stays whole.
std::string characterAt(const std::string& item, std::size_t i) {
    std::size_t end = i + 1;
    // Bytes from 0xC0 up begin a longer sequence, and those from 0x80 to 0xBF continue one. For an
    // é, stored as C3 A9, end moves past both bytes, so a message quotes the whole letter instead
    // of half of it.
    if (static_cast<unsigned char>(item[i]) >= 0xC0) {
        while (end < item.size() && (static_cast<unsigned char>(item[end]) & 0xC0) == 0x80) ++end;
    }
    return item.substr(i, end - i);
}

// Holds the font, a surface to draw on and the findings so far. Records must come in source order,
// and the caller stops once endSeen() is true.
class CreditsChecker {
public:
    CreditsChecker(std::string sourceName, std::string fontName, BitmapFont font)
        : sourceName_(std::move(sourceName)), fontName_(std::move(fontName)), font_(std::move(font)) {}

    // Reads one record to its end, to the end marker or to a syntax error. Each record gets a
    // table of its own, so an error in one does not keep the next from being checked.
    void checkRecord(const SourceLine& record) {
        CreditsTable table({record.text});
        std::size_t searched = 0;  // items are found in the record's text in turn, for their line
        for (;;) {
            std::string item;
            try {
                item = table.readItem();
            } catch (const ErrorStop& stop) {
                if (stop.message() != errors::syntaxError) return;  // "Out of DATA": the record is read
                syntaxProblem(record.lineAt(searched));
                // The rest of the record is not read; an end in it still counts.
                endSeen_ = record.text.find(creditsEndMarker, searched) != std::string::npos;
                return;
            }
            if (item.find(creditsEndMarker) != std::string::npos) {
                endSeen_ = true;
                return;
            }
            // Starting from searched keeps repeated items apart: in "AB,AB" the first is found at
            // 0 and the second at 3. An empty item has nothing to find, so it takes the line of
            // the current position, as does one that does not occur literally in the text.
            const std::size_t found = item.empty() ? std::string::npos : record.text.find(item, searched);
            const std::size_t at = found == std::string::npos ? searched : found;
            if (found != std::string::npos) searched = found + item.size();
            checkItem(record.lineAt(at), item);
        }
    }

    bool endSeen() const { return endSeen_; }
    const std::vector<std::string>& problems() const { return problems_; }

    std::string summary(std::size_t records) const {
        return sourceName_ + ": " + std::to_string(records) + " records, " + std::to_string(items_) +
               " items shown (" + std::to_string(pauses_) + " of them pauses), the longest " +
               std::to_string(longest_) + " characters of the " + std::to_string(widestLine()) +
               " that fit with " + fontName_ + "; then the credits start again";
    }

    // For the caller to use once all records are read, when none of them held the end marker.
    void noEndProblem() {
        problems_.push_back(
            describeProblem(sourceName_, {"has no item .end.", "end the last record with the item .end.",
                                          std::string(errors::outOfData), "after the last credit"}));
    }

private:
    // Draws one item and sorts out why it failed, if it did. The item is counted before drawing,
    // so the counts also include items that turn out to be problems.
    void checkItem(int line, const std::string& item) {
        ++items_;
        if (item.empty()) ++pauses_;
        longest_ = std::max(longest_, item.size());
        std::string stop;
        try {
            drawCentredLine(*surface_, font_, item, creditLineTop);
        } catch (const ErrorStop& error) {
            stop = error.message();
        }
        // The renderer's exception does not tell the two causes apart here, so the text is
        // examined as well. With a font that ends at Y, "ZOO" has a missing letter and the stop is
        // put down to that; if every character can be drawn, a stop is reported as too long.
        const std::size_t missing = firstWithoutGlyph(item);
        const bool missingLetter = missing != std::string::npos && isLetter(item[missing]);
        // A letter past the font's last glyph stops the intro; any other character leaves a gap.
        if (missing != std::string::npos) lackProblem(line, item, missing, missingLetter ? stop : "");
        if (!stop.empty() && !missingLetter) tooLongProblem(line, item, stop);
    }

    static bool isLetter(char c) {
        // Compares with fixed ranges rather than isalpha, so the answer does not hang on the
        // locale, and the bytes of a UTF-8 sequence are not letters.
        const auto code = static_cast<unsigned char>(c);
        return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    }

    // The renderer draws a glyph for the letters A to Z (in either case) and a box for the space,
    // and leaves a gap for anything else.
    std::size_t firstWithoutGlyph(const std::string& item) const {
        for (std::size_t i = 0; i < item.size(); ++i) {
            const bool drawn = item[i] == ' ' || (isLetter(item[i]) && drawsGlyph(upper(item[i])));
            if (!drawn) return i;
        }
        return std::string::npos;
    }

    void lackProblem(int line, const std::string& item, std::size_t i, const std::string& stop) {
        const std::string has =
            glyphs() >= 26 ? "A to Z" : (glyphs() < 1 ? "none" : "A to " + std::string(1, lastLetter()));
        problems_.push_back(describeProblem(
            sourceName_,
            {"line " + std::to_string(line) + ": \"" + item + "\" uses \"" + characterAt(item, i) +
                 "\", which " + fontName_ + " has no glyph for (its letters: " + has + ")",
             isLetter(item[i]) ? "write the item without it, or add the letter to the font"
                               : "write the item with the letters A to Z and spaces only",
             stop, stop.empty() ? "the intro leaves a gap in its place" : "at this credit"}));
    }

    void tooLongProblem(int line, const std::string& item, std::string_view stop) {
        problems_.push_back(describeProblem(
            sourceName_,
            {"line " + std::to_string(line) + ": \"" + item + "\" is " + std::to_string(item.size()) +
                 " characters, more than the " + std::to_string(widestLine()) +
                 " that fit across the screen with " + fontName_,
             "shorten it, or split it in two with a comma", std::string(stop), "at this credit"}));
    }

    void syntaxProblem(int line) {
        problems_.push_back(
            describeProblem(sourceName_, {"line " + std::to_string(line) + ": text follows a closing quote",
                                          "put a comma after the quote, or leave the quotes out",
                                          std::string(errors::syntaxError), "when it reaches this record"}));
    }

    // The third element of the font array is used as its number of glyphs, stored as a float and
    // cut to a whole number. An array too short to hold it counts as having none.
    int glyphs() const { return static_cast<int>(font_.holds(3) ? font_.element(3) : 0.0f); }
    // Expects at least one glyph: 5 gives 'E', while 0 would give the character before 'A'.
    // lackProblem asks for it only when the count is from 1 to 25.
    char lastLetter() const { return static_cast<char>('A' + std::min(glyphs(), 26) - 1); }
    static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
    // Glyphs are taken to run from A without gaps, so with 3 of them C passes (2 < 3) and D does
    // not (3 < 3). The letter must already be in upper case.
    bool drawsGlyph(char upperCaseLetter) const { return upperCaseLetter - 'A' < glyphs(); }

    // The most characters the renderer draws across the screen with this font.
    std::size_t widestLine() const {
        // A font without glyphs is measured with spaces, because a letter would stop the renderer
        // for lack of a glyph and not for lack of room.
        const char letter = glyphs() >= 1 ? 'A' : ' ';
        std::size_t fitting = 0;
        try {
            // The bound ends the loop even if no length makes the renderer throw.
            while (fitting < DisplaySurface::width) {
                drawCentredLine(*surface_, font_, std::string(fitting + 1, letter), creditLineTop);
                ++fitting;
            }
        } catch (const ErrorStop&) {}
        return fitting;
    }

    std::string sourceName_;
    std::string fontName_;
    BitmapFont font_;
    // Off the stack: the surface is larger than the depth the program's start made sure of.
    std::unique_ptr<DisplaySurface> surface_ = std::make_unique<DisplaySurface>();
    std::vector<std::string> problems_;
    bool endSeen_ = false;
    // Pauses are items too, so pauses_ is a part of items_ and not an addition to it.
    std::size_t items_ = 0;
    std::size_t pauses_ = 0;
    std::size_t longest_ = 0;
};

}  // namespace

int checkCreditsSource(const CommandLine& line) {
    const std::string& sourceName = line.operands[0];
    // The temporary bytes last until the end of this statement, long enough for readCreditRecords
    // to work on the view.
    const std::vector<SourceLine> records = readCreditRecords(
        textOf(readTextSource(sourceName, largestMakerSource, "a credits source")), sourceName);
    CreditsChecker checker(sourceName, line.operands[1], fontFrom(line.operands[1]));
    for (const SourceLine& record : records) {
        if (checker.endSeen()) break;  // what follows the end is never shown
        checker.checkRecord(record);
    }
    // Asked only after the loop, since the end marker may stand in any record up to the last.
    if (!checker.endSeen()) checker.noEndProblem();
    for (const std::string& problem : checker.problems()) std::cout << problem << '\n';
    if (!checker.problems().empty()) return 1;
    std::cout << checker.summary(records.size()) << '\n';
    return 0;
}
