// The makers' sources of the credits and the tune: the rules the asset tool reads them by, and
// that those rules give the very tables the build compiled into the intro.

#include "maker_sources.h"

#include <gtest/gtest.h>

#include "asset_error.h"
#include "asset_tool_runner.h"
#include "music/phrase_cycler.h"
#include "text/credits_table.h"

namespace {

// Feeds the two readers of the makers' sources, readCreditRecords and readTunePhrases, with our
// real files and with short strings, and checks the texts, line numbers and refusals they give.
// Both readers take the text and a name for it and return SourceLine entries, which textsOf strips
// down to bare text for comparing. Faulty input goes through refusal, which turns the AssetError
// into its message. The first test ties the readers to the tables compiled into the intro; the
// others pin down one rule of the format each.
std::vector<std::string> textsOf(const std::vector<SourceLine>& lines) {
    std::vector<std::string> texts;
    for (const SourceLine& line : lines) texts.push_back(line.text);
    return texts;
}

// Always names the source "src.txt", which is why the expected messages begin with it. When
// nothing is thrown it returns a sentence no case expects, so the comparison fails with a readable
// reason. An exception of another type is not caught and fails the test.
std::string refusal(std::vector<SourceLine> (*read)(std::string_view, const std::string&),
                    std::string_view text) {
    try {
        read(text, "src.txt");
    } catch (const AssetError& error) {
        return error.what();
    }
    return "read without a refusal";
}

TEST(MakerSources, OurSourcesReadAsTheTablesTheIntroHolds) {
    EXPECT_EQ(textsOf(readCreditRecords(sourceFileText("assets/credits.txt"), "credits.txt")),
              CreditsTable::ourRecords());
    const std::vector<std::string> phrases =
        textsOf(readTunePhrases(sourceFileText("assets/tune.txt"), "tune.txt"));
    // The compiled phrases are copied into a vector of strings so that both sides have one type;
    // the comparison covers their number and order too.
    EXPECT_EQ(phrases, std::vector<std::string>(PhraseCycler::phrases.begin(), PhraseCycler::phrases.end()));
}

TEST(MakerSources, CreditRecordsAreLinesThatIndentedLinesGoOnWith) {
    const struct {
        const char* text;
        // A line break and its indent become one blank: "a,," followed by "  b, c" reads "a,, b,
        // c". A comma at the end of a line does not join the next line; only an indent does. A #
        // opens a note at the start of a line, but further in it is ordinary text.
        std::vector<std::string> records;
    } cases[] = {
        {"a, b\nc,\n", {"a, b", "c,"}},
        {"a,,\n  b, c\n\t d\ne", {"a,, b, c d", "e"}},
        {"# note\n\n   \na\r\n# a, b\nb  \t\r\n", {"a", "b"}},
        {"a \"b, c\" , d # not a note\n", {"a \"b, c\" , d # not a note"}},
    };
    for (const auto& c : cases) EXPECT_EQ(textsOf(readCreditRecords(c.text, "c.txt")), c.records) << c.text;
}

// The record reads "a, b, c, d e" once joined, with c at offset 6 and e at offset 11. lineAt has
// to lead from such an offset back to the line in the source, and the blank third line counts
// there although it neither ends the record nor adds text.
TEST(MakerSources, AnItemFoundOnAContinuationLineIsOnThatLine) {
    const std::vector<SourceLine> records = readCreditRecords("# top\na, b,\n\n  c, d\n  e\n", "c.txt");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].lineAt(0), 2);
    EXPECT_EQ(records[0].lineAt(records[0].text.find('c')), 4);
    EXPECT_EQ(records[0].lineAt(records[0].text.find('e')), 5);
}

// After the colon a blank, a tab or nothing at all may stand, and blanks and a CR at the end are
// dropped.
TEST(MakerSources, ThePhrasesAreTheFourLabelledLinesInOrder) {
    const std::vector<SourceLine> phrases =
        readTunePhrases("# tune\nphrase 1: mb c\nphrase 2:\tmb d \r\n\nphrase 3:mb e\nphrase 4: mb f\n", "t");
    EXPECT_EQ(textsOf(phrases), (std::vector<std::string>{"mb c", "mb d", "mb e", "mb f"}));
    EXPECT_EQ(phrases[1].line, 3);
}

TEST(MakerSources, FormatFaultsAreRefusedWithWhatToWrite) {
    const struct {
        // Both readers have this signature, so one table can hold the faults of either.
        std::vector<SourceLine> (*read)(std::string_view, const std::string&);
        const char* text;
        // The number in "phrase 2" is the one due at that place, whatever the line says: a wrong
        // label and a missing one get the same message. A missing fourth phrase has no line to
        // point at, so that refusal names none.
        const char* refusal;
    } cases[] = {
        {readCreditRecords, "# only notes\n",
         "src.txt: holds no record; write the credits one record a line"},
        {readCreditRecords, "\n  a, b\n",
         "src.txt: line 2: an indented line goes on with the record above it, and there is none; start the "
         "first record at the beginning of the line"},
        {readTunePhrases, "phrase 1: c\nphrase 3: d\n",
         "src.txt: line 2: write the line as \"phrase 2: PLAY STRING\""},
        {readTunePhrases, "phrase 1: c\nc d e\n",
         "src.txt: line 2: write the line as \"phrase 2: PLAY STRING\""},
        {readTunePhrases, "phrase 1: a\nphrase 2: b\nphrase 3: c\n",
         "src.txt: the tune has four phrases; add \"phrase 4: PLAY STRING\""},
        {readTunePhrases, "phrase 1: a\nphrase 2: b\nphrase 3: c\nphrase 4: d\nphrase 5: e\n",
         "src.txt: line 5: the tune has four phrases; remove this line"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.read, c.text), c.refusal) << c.text;
}

}  // namespace
