// zarizuda-assets credits and tune: the makers' sources checked before a build, each refusal one
// line that says what to change.

#include <gtest/gtest.h>

#include "asset_tool_runner.h"
#include "font_sheet_fixture.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

// Runs the asset tool's credits and tune commands and compares exit status and printed text. Our
// own sources must pass with an exact summary; the other tests write faulty sources into a
// temporary directory and expect status 1. A fault in what a source says comes as lines on the
// output, which linesOf splits so that their number counts too, while a fault in its format comes
// on standard error. The tests with a table of cases rewrite one source file for each case, so the
// cases have to run in turn.
fs::path assetSource(const std::string& name) { return sourceDirectory() / "assets" / name; }

// Cuts the text after each newline. A final newline adds no empty line and a last line without one
// is kept, so "a\nb" and "a\nb\n" both give a and b; an empty line in the middle stays.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        // When no newline is left, end is npos and end - start is larger than what remains, so
        // substr takes the rest.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(CreditsCheck, OurCreditsFitOurFontAsSheetAndAsFontFile) {
    // The sheet and the built font file must give the same answer but for the font's path, so a
    // difference in how the two are read shows here.
    for (const fs::path& font : {assetSource("obli-font.txt"), builtDataDirectory() / "obli.fnt"}) {
        const ToolRun run = runAssets({"credits", assetSource("credits.txt").string(), font.string()});
        EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
        EXPECT_EQ(run.output, assetSource("credits.txt").string() +
                                  ": 18 records, 241 items shown (127 of them pauses), the longest 20 "
                                  "characters of the 69 that fit with " +
                                  font.string() + "; then the credits start again\n");
    }
}

TEST(TuneCheck, OurTunePlaysItsFourPhrases) {
    const ToolRun run = runAssets({"tune", assetSource("tune.txt").string()});
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.output, assetSource("tune.txt").string() +
                              ": 4 phrases, 26 notes and rests, one pass 4148 ticks (7.12 s); then the tune "
                              "starts again\n");
}

// Each source holds one fault among good lines; the tool names its line and what to change.
TEST(CreditsCheck, RefusesWhatTheIntroCouldNotShowOneLineEach) {
    const TemporaryDirectory dir;
    // Our cells are 8 pixels wide: 69 characters fit across the screen, 70 do not.
    const std::string seventy(70, 'a');
    // Cells of 7 + 1 by 15 + 1 pixels and 23 glyphs from A: the font ends at W, which leaves the y
    // of "by the way" without a glyph.
    dir.write("font-a-to-w.txt", glyphSheet(7, 15, 23));
    const struct {
        const char* font;
        std::string source;
        std::string refusal;
    } cases[] = {
        {"ours", "# a note\nMavrik, presents,\n  " + seventy + ",, .end.\n",
         "c.txt: line 3: \"" + seventy +
             "\" is 70 characters, more than the 69 that fit across the screen with FONT; shorten it, or "
             "split it in two with a comma (the intro stops with \"Illegal function call\" at this credit)"},
        {"ours", "Mavrik, caf\xc3\xa9 au lait, .end.\n",
         "c.txt: line 1: \"caf\xc3\xa9 au lait\" uses \"\xc3\xa9\", which FONT has no glyph for (its "
         "letters: A "
         "to Z); write the item with the letters A to Z and spaces only (the intro leaves a gap in its "
         "place)"},
        {"a-to-w", "Mavrik,\nby the way, .end.\n",
         "c.txt: line 2: \"by the way\" uses \"y\", which FONT has no glyph for (its letters: A to W); write "
         "the item without it, or add the letter to the font (the intro stops with \"Illegal function "
         "call\" at this credit)"},
        {"ours", "Mavrik, \"quoted\" text, .end.\n",
         "c.txt: line 1: text follows a closing quote; put a comma after the quote, or leave the quotes out "
         "(the intro stops with \"Syntax error\" when it reaches this record)"},
        {"ours", "Mavrik, presents,\n",
         "c.txt: has no item .end.; end the last record with the item .end. (the intro stops with \"Out of "
         "DATA\" after the last credit)"},
    };
    for (const auto& c : cases) {
        const std::string font = c.font == std::string("ours") ? assetSource("obli-font.txt").string()
                                                               : (dir / "font-a-to-w.txt").string();
        dir.write("c.txt", c.source);
        const ToolRun run = runAssets({"credits", (dir / "c.txt").string(), font});
        EXPECT_EQ(run.exitStatus, 1) << c.source;
        // Drops the five characters of "c.txt" and puts the rest, from the colon on, behind the
        // real path.
        std::string expected = (dir / "c.txt").string() + c.refusal.substr(5);
        // A refusal here names the font once at most, so replacing the first FONT is enough; the
        // last two cases do not name it.
        if (const std::size_t at = expected.find("FONT"); at != std::string::npos)
            expected.replace(at, 4, font);
        // Comparing the whole list also fails on a second line, so one fault must give one refusal
        // with nothing beside it.
        EXPECT_EQ(linesOf(run.output), std::vector<std::string>{expected}) << c.source;
    }
}

// A character without a glyph leaves a gap and does not stop the intro, so the length of the item
// is a fault of its own.
TEST(CreditsCheck, AnItemTooLongWithAGapGetsALineForEach) {
    const TemporaryDirectory dir;
    // 71 characters, two over the 69 that fit, and the first has no glyph in our font: both faults
    // sit in one item.
    const std::string item = "!" + std::string(70, 'a');
    dir.write("c.txt", "Mavrik, " + item + ", .end.\n");
    const ToolRun run =
        runAssets({"credits", (dir / "c.txt").string(), assetSource("obli-font.txt").string()});
    EXPECT_EQ(run.exitStatus, 1);
    const std::vector<std::string> lines = linesOf(run.output);
    ASSERT_EQ(lines.size(), 2u) << run.output;
    EXPECT_NE(lines[0].find("uses \"!\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("(the intro leaves a gap in its place)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("is 71 characters, more than the 69 that fit"), std::string::npos) << lines[1];
}

// Each c16 takes two queue entries, so 20 notes make 40, two over the 38 that fit. At phrase 1's
// t183 a sixteenth lasts 60 / 183 / 4 s, about 0.08 s, which is the wait for one note. 48 notes
// make 96 entries, 58 over, and wait for 29 notes, about 2.4 s.
std::string sixteenths(int count) {
    std::string notes;
    for (int i = 0; i < count; ++i) notes += "c16";
    return notes;
}

TEST(TuneCheck, RefusesAPhraseTheIntroCouldNotPlayAtItsCommand) {
    const TemporaryDirectory dir;
    const std::string good = "phrase 1: mbt183o1c4<g4e6f4e4c6\nphrase 2: mb>c4<g4e6f6g6c6l6n0\n";
    const struct {
        std::string phrases;  // phrases 3 and 4
        // The character a refusal names counts from 1 within the play string, spaces included: in
        // "mb t20 c" the t is character 4.
        std::string refusal;
    } cases[] = {
        {"phrase 3: mb>c4<g4e65f4\nphrase 4: mb c\n",
         "line 3: phrase 3 stops at \"e65\" (character 9); give the note a length from 1 to 64 (the intro "
         "stops with \"Illegal function call\" when it plays phrase 3)"},
        {"phrase 3: mb c\nphrase 4: mb t20 c\n",
         "line 4: phrase 4 stops at \"t20\" (character 4); give T a tempo from 32 to 255 (the intro stops "
         "with \"Illegal function call\" when it plays phrase 4)"},
        {"phrase 3: mb c x\nphrase 4: mb c\n",
         "line 3: phrase 3 stops at \"x\" (character 6); use the commands MB, T, O, L, <, >, A to G and N "
         "only (the intro stops with \"Illegal function call\" when it plays phrase 3)"},
        {"phrase 3: mb e#\nphrase 4: mb c\n",
         "line 3: phrase 3 stops at \"e#\" (character 4); there is no E sharp; write the note beside it (the "
         "intro stops with \"Illegal function call\" when it plays phrase 3)"},
        {"phrase 3: mb l6\nphrase 4: mb c\n",
         "line 3: phrase 3 plays no note; add a note, or a rest (N0) (the next phrase is never queued, and "
         "the tune ends there)"},
        {"phrase 3: mf c\nphrase 4: mb c\n",
         "line 3: phrase 3 plays in the foreground; start it with MB (the intro's pictures stand still until "
         "the phrase has sounded)"},
        // Every note is a tone and a gap: 20 of them are two entries more than the queue holds, and
        // the player waits for the first note to sound (at phrase 1's tempo) before it queues the last.
        {"phrase 3: mb " + sixteenths(20) + "\nphrase 4: mb c\n",
         "line 3: phrase 3 queues 40 entries (a note takes two, its tone and the gap after it), more than "
         "the 38 the note queue holds; split it in two phrases (the intro's pictures stand still for 0.08 s "
         "while the phrase waits for room)"},
        {"phrase 3: mb c\nphrase 4: mb " + sixteenths(48) + "\n",
         "line 4: phrase 4 queues 96 entries (a note takes two, its tone and the gap after it), more than "
         "the 38 the note queue holds; split it in two phrases (the intro's pictures stand still for 2.39 s "
         "while the phrase waits for room)"},
    };
    for (const auto& c : cases) {
        dir.write("t.txt", good + c.phrases);
        const ToolRun run = runAssets({"tune", (dir / "t.txt").string()});
        EXPECT_EQ(run.exitStatus, 1) << c.phrases;
        EXPECT_EQ(linesOf(run.output), std::vector<std::string>{(dir / "t.txt").string() + ": " + c.refusal})
            << c.phrases;
    }
}

TEST(CreditsAndTuneCheck, AFormatFaultIsOneRefusalOnStandardError) {
    const TemporaryDirectory dir;
    dir.write("t.txt", "phrase 1: mb c\nphrase 3: mb d\n");
    const ToolRun run = runAssets({"tune", (dir / "t.txt").string()});
    EXPECT_EQ(run.exitStatus, 1);
    // A format fault is reported behind the program's name on standard error, unlike the refusals
    // above, which are lines of the output.
    EXPECT_EQ(run.errors, "zarizuda-assets: " + (dir / "t.txt").string() +
                              ": line 2: write the line as \"phrase 2: PLAY STRING\"\n");
}

}  // namespace
