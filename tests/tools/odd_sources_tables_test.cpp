// This test is built with a credits table and a tune of its own, written by the build's table
// writer from odd-credits.txt and odd-tune.txt beside it: the tables compiled in hold, byte for
// byte, what the sources' reader reads (quotes, backslashes, semicolons, brackets, letters beyond
// ASCII all survive the writing).

#include <gtest/gtest.h>

#include "asset_tool_runner.h"
#include "maker_sources.h"
#include "music/phrase_cycler.h"
#include "text/credits_table.h"

namespace {

std::vector<std::string> textsOf(const std::vector<SourceLine>& lines) {
    std::vector<std::string> texts;
    for (const SourceLine& line : lines) texts.push_back(line.text);
    return texts;
}

TEST(GeneratedTables, HoldTheCreditRecordsTheAssetToolReads) {
    const std::vector<std::string> read =
        textsOf(readCreditRecords(sourceFileText("tests/tools/odd-credits.txt"), "odd"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read, CreditsTable::ourRecords());
}

TEST(GeneratedTables, HoldThePhrasesTheAssetToolReads) {
    const std::vector<std::string> read =
        textsOf(readTunePhrases(sourceFileText("tests/tools/odd-tune.txt"), "odd"));
    EXPECT_EQ(read, std::vector<std::string>(PhraseCycler::phrases.begin(), PhraseCycler::phrases.end()));
}

}  // namespace
