/*
 * Loads a font, draws text with it on an off-screen surface and reports a stop raised by the
 * loader or the renderer as an AssetProblem, beside findings of its own about glyph count and cell
 * size. The checker draws the credits first, then measures the glyphs, and last merges the credit
 * that stopped with the finding that explains it. These steps share one OffScreen and one list of
 * problems. The glyphs are decoded for the caller only when that list ends empty.
 */
#include "font_check.h"

#include <memory>
#include <string_view>

#include "display/display_surface.h"
#include "display/image_block.h"
#include "effects/scene_constants.h"
#include "image_block_codec.h"
#include "numeric/error_stop.h"
#include "text/bitmap_font.h"
#include "text/credits_table.h"
#include "text/text_line_renderer.h"

namespace {

// A surface and a font off screen: all the text renderer draws with. The surface is too large for
// the stack's depth that the start of the program made sure of.
struct OffScreen {
    // Must stay declared before surface: members are initialised in the order they are declared,
    // and the reference binds to the object this pointer owns.
    std::unique_ptr<DisplaySurface> ownSurface = std::make_unique<DisplaySurface>();
    DisplaySurface& surface = *ownSurface;
    BitmapFont font;
};

using namespace problem_text;

constexpr int letterCount = 26;
constexpr int longestCreditLine = 20;
// Counts both the top and the bottom row, hence the + 1; a band from row 10 to row 12 would have 3
// rows.
constexpr int creditBandRows = creditBandBottom - static_cast<int>(creditLineTop) + 1;

std::string letter(int k) { return std::string(1, static_cast<char>('A' + k - 1)); }

// Made at first use, not before main, where a failed allocation could not be reported.
const std::string& loadingFont() {
    static const std::string text = "when it loads the font, before anything is shown";
    return text;
}

AssetProblem loadProblem(const ErrorStop& stopped) {
    return problemOf(stopped, fileAdvice(stopped, "font"), loadingFont());
}

struct CreditStop {
    ErrorStop stop;
    std::string item;
};

// Every item of the credits table, drawn as the star scene draws it; the first one the intro
// would stop at.
std::optional<CreditStop> firstFailingCredit(OffScreen& offScreen, const std::vector<std::string>& records) {
    if (records.empty()) return std::nullopt;
    CreditsTable credits(records);
    // The item that contains the end marker ends the loop and is not drawn. Only the drawing
    // stands inside the try, so a stop raised by readItem would leave this function instead of
    // being reported against a credit.
    for (std::string item = credits.readItem(); item.find(creditsEndMarker) == std::string::npos;
         item = credits.readItem()) {
        try {
            drawCentredLine(offScreen.surface, offScreen.font, item, creditLineTop);
        } catch (const ErrorStop& stop) {
            return CreditStop{stop, item};
        }
    }
    return std::nullopt;
}

// Answers only whether the renderer gets through the line. The surface keeps whatever was drawn on
// it, and an exception other than ErrorStop goes on to the caller.
bool drawsLine(OffScreen& offScreen, const std::string& line) {
    try {
        drawCentredLine(offScreen.surface, offScreen.font, line, creditLineTop);
        return true;
    } catch (const ErrorStop&) {
        return false;
    }
}

// The widest glyph cell (width value + 1) whose 20-letter line the renderer keeps on the surface.
int widestCellForCreditLine() {
    OffScreen offScreen;
    int widest = 0;
    // Tries cells one pixel wider each time and ends at the first that fails: if width value 15
    // still draws and 16 does not, the result is 16 pixels, which is font width 15.
    for (int widthValue = 0; widthValue < DisplaySurface::width; ++widthValue) {
        const auto w = static_cast<float>(widthValue);
        const float stride = glyphStride(w, 0.0f);
        offScreen.font.reallocate(fontUpperBound(1.0f, stride));
        const std::span<std::uint8_t> data = offScreen.font.storage();
        byte_order::writeLeFloat(data, 0, w);
        byte_order::writeLeFloat(data, 4, 0.0f);
        byte_order::writeLeFloat(data, 8, 1.0f);
        const std::uint16_t cellWidth = static_cast<std::uint16_t>(widthValue + 1);
        // Glyph 1 starts at element 4, which is byte (4 - 1) * 4 = 12, right after the three
        // header values. Its block begins with the width, low byte first, and the height of 1
        // follows at byte 14.
        data[12] = static_cast<std::uint8_t>(cellWidth & 0xFF);
        data[13] = static_cast<std::uint8_t>(cellWidth >> 8);
        data[14] = 1;
        if (!drawsLine(offScreen, std::string(longestCreditLine, 'A'))) break;
        widest = widthValue + 1;
    }
    return widest;
}

class FontChecker {
public:
    FontChecker(FontVerdict& verdict, const std::vector<std::string>& credits)
        : verdict_(verdict), credits_(credits) {}

    void check(const std::filesystem::path& file) {
        try {
            offScreen_.font = loadFont(file.string());
        } catch (const ErrorStop& stop) {
            verdict_.problems.push_back(loadProblem(stop));
            return;
        }
        const BitmapFont& font = offScreen_.font;
        // A file too short for a header value leaves it at 0. A missing count thus becomes 0
        // glyphs, which checkCount reports and which keeps the letter loop from running.
        verdict_.widthValue = font.holds(1) ? font.element(1) : 0.0f;
        verdict_.heightValue = font.holds(2) ? font.element(2) : 0.0f;
        verdict_.glyphCount = font.holds(3) ? font.element(3) : 0.0f;
        const std::optional<CreditStop> creditStop = firstFailingCredit(offScreen_, credits_);
        checkCount();
        for (int k = 1; k <= letterCount && static_cast<float>(k) <= verdict_.glyphCount; ++k) checkLetter(k);
        if (creditStop) attach(*creditStop);
        if (verdict_.problems.empty()) collectLetters();
    }

private:
    void checkCount() {
        if (verdict_.glyphCount >= static_cast<float>(letterCount)) return;
        // The index is taken before the push, so it names the entry added next. Such indices hold
        // because problems are only appended until attach runs.
        stopping_.push_back(verdict_.problems.size());
        verdict_.problems.push_back(
            {"has " + number(verdict_.glyphCount) + " glyphs; the credits need the 26 letters A to Z",
             "add the missing letters up to Z", "",
             "the intro runs, but cannot draw a credit with a missing letter"});
    }

    std::span<const std::uint8_t> blockOf(int k) {
        const float stride = glyphStride(verdict_.widthValue, verdict_.heightValue);
        const std::int16_t start = glyphStartElement(static_cast<float>(k), stride);
        if (!offScreen_.font.holds(start)) return {};
        return offScreen_.font.bytesFrom(start);
    }

    void checkLetter(int k) {
        std::span<const std::uint8_t> block;
        try {
            block = blockOf(k);
        } catch (const ErrorStop&) {
            return;  // the header's values already stopped the credits
        }
        // Also covers the empty span from blockOf: without a whole block header there is no size
        // to measure.
        if (block.size() < image_block::headerBytes) return;
        const auto [width, height] = image_block::sizeOf(block);
        // The flag comes first in the condition, so after one report no more trial lines are
        // drawn, and the long search in widestCellForCreditLine runs once at most.
        if (!widthReported_ && !drawsLine(offScreen_, std::string(longestCreditLine, letter(k)[0]))) {
            widthReported_ = true;
            stopping_.push_back(verdict_.problems.size());
            verdict_.problems.push_back(lineProblem(k, width, height));
        }
        // Too many rows do not stop the intro, so this finding is left out of stopping_ and attach
        // cannot replace it.
        if (!heightReported_ && height > creditBandRows) {
            heightReported_ = true;
            verdict_.problems.push_back(
                {"glyph " + letter(k) + " is " + std::to_string(height) +
                     " rows high and reaches below the credit band (rows " + std::to_string(creditBandTop) +
                     " to " + std::to_string(creditBandBottom) + "), where nothing erases it",
                 "make the cells at most " + std::to_string(creditBandRows) + " rows high (font height " +
                     std::to_string(creditBandRows - 1) + ")",
                 "", "the intro runs, but those rows pile up on the star field"});
        }
    }

    // Finds the reason for a failed line by elimination. An empty block is ruled out first; if
    // twenty cells of this width do fit, the right edge is ruled out too and the data must end too
    // early; what remains is a cell too wide.
    static AssetProblem lineProblem(int k, int width, int height) {
        const std::string name = "glyph " + letter(k);
        if (width == 0 || height == 0)
            return {name + " is an empty block of " + size(width, height) + " pixels", "draw the letter", "",
                    ""};
        const int widest = widestCellForCreditLine();
        if (width <= widest)
            return {name + " (" + size(width, height) + " pixels) runs past the end of the font's data",
                    "make the count in the header the number of glyphs the file holds", "", ""};
        return {"a 20-letter credit line of " + std::to_string(width) +
                    "-pixel cells runs past the surface's right edge",
                "make the cells at most " + std::to_string(widest) + " pixels wide (font width " +
                    std::to_string(widest - 1) + ")",
                "", "a credit line of 20 letters stops the intro with \"Illegal function call\""};
    }

    // The intro's own cause for the credit line it stops at stands first, in the place of the
    // first of the tool's findings that would stop it too, whose advice it keeps: the tool knows
    // what the font must be for every credit line, not only the one the intro met.
    void attach(const CreditStop& stop) {
        AssetProblem stopped =
            problemOf(stop.stop, makeFontAgain, "at the credit line \"" + stop.item + "\"");
        if (!stopping_.empty()) {
            // Only the first stopping finding is replaced: with both a short count and an
            // over-wide cell, the count entry gives way and the width entry stays. Its advice must
            // be copied before the erase invalidates the iterator.
            const auto at = verdict_.problems.begin() + static_cast<std::ptrdiff_t>(stopping_.front());
            stopped.change = at->change;
            verdict_.problems.erase(at);
        }
        // Inserting at the front shifts the other entries, so the indices in stopping_ no longer
        // hold and attach has to come after all the checks.
        verdict_.problems.insert(verdict_.problems.begin(), std::move(stopped));
    }

    void collectLetters() {
        verdict_.letters.widthValue = static_cast<int>(verdict_.widthValue);
        verdict_.letters.heightValue = static_cast<int>(verdict_.heightValue);
        for (int k = 1; k <= letterCount; ++k)
            verdict_.letters.glyphs.push_back(decodeImageBlock(blockOf(k), "glyph " + letter(k)));
    }

    FontVerdict& verdict_;
    const std::vector<std::string>& credits_;
    OffScreen offScreen_;
    std::vector<std::size_t> stopping_;  // the problems that stop the intro, by index
    bool widthReported_ = false;
    bool heightReported_ = false;
};

}  // namespace

FontVerdict checkFontFile(const std::filesystem::path& file, const std::vector<std::string>& credits) {
    FontVerdict verdict;
    FontChecker(verdict, credits).check(file);
    return verdict;
}
