/*
 * Checks the credit table at two levels: how records are split into items, and what the built-in
 * records hold. Tests read item by item from a CreditsTable that keeps its own read position, so
 * reading continues across records until the stop "Out of DATA" or a restart. A table is built
 * either from given records or, without arguments, from the built-in ones. Helpers gather items by
 * count, by record or for the whole table, and the content tests then compare counts, repeats and
 * fixed words.
 */
#include "text/credits_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/error_matchers.h"

namespace {

using Items = std::vector<std::string>;

// The end marker is counted: the items column of the shape table below adds up to 242, so the
// marker is item 242, at index 241.
constexpr int itemsInTable = 242;
const std::string endMarker = ".end.";

// The table is taken by reference, so its read position stays after the last item taken and a
// caller can go on to test the next read.
Items readItems(CreditsTable& table, int count) {
    Items items;
    for (int i = 0; i < count; ++i) items.push_back(table.readItem());
    return items;
}

// Every item of one record, read through a table of that record alone.
Items itemsOfRecord(std::size_t record) {
    // Giving the table one record makes its end the end of that record; at() throws for an index
    // past the last record.
    CreditsTable table({CreditsTable::ourRecords().at(record)});
    Items items;
    // The item count is not known beforehand, so the loop leaves only through the stop.
    for (;;) {
        try {
            items.push_back(table.readItem());
        } catch (const ErrorStop& stop) {
            // EXPECT is needed here because ASSERT works only in functions returning void; a wrong
            // message fails the test but the items still come back.
            EXPECT_EQ(stop.message(), "Out of DATA");
            return items;
        }
    }
}

// Only the empty string counts as blank; an item made of spaces would be kept.
Items nonBlank(const Items& items) {
    Items kept;
    std::ranges::copy_if(items, std::back_inserter(kept), [](const std::string& s) { return !s.empty(); });
    return kept;
}

// Sorts its own copy, so the caller's list keeps the table's order.
Items sorted(Items items) {
    std::ranges::sort(items);
    return items;
}

Items allItems() {
    CreditsTable table;
    return readItems(table, itemsInTable);
}

}  // namespace

// Leading white space goes, but only spaces are trimmed at the end: "tab after\t" keeps its tab. A
// comma always opens another item, so "first," gives "first" and a blank before the next record
// starts. A quote matters only as the first character of an item.
TEST(CreditsReading, FollowsTheReadingRules) {
    const struct {
        Items records;
        Items expected;
    } cases[] = {
        {{"one,two"}, {"one", "two"}},
        {{"   lead,trail   ,"}, {"lead", "trail", ""}},
        {{" ,"}, {"", ""}},
        {{",,"}, {"", "", ""}},
        {{""}, {""}},
        {{"PD game that is  "}, {"PD game that is"}},
        {{"\t\n  tabs before,tab after\t"}, {"tabs before", "tab after\t"}},
        {{"Mixed CASE kept"}, {"Mixed CASE kept"}},
        {{"\"quoted, with comma \" ,next"}, {"quoted, with comma ", "next"}},
        {{"\"no closing quote, to the end"}, {"no closing quote, to the end"}},
        {{"in\"side"}, {"in\"side"}},
        {{"first,", "second"}, {"first", "", "second"}},
        {{"a", "b", ""}, {"a", "b", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records.front());
        CreditsTable table(c.records);
        EXPECT_EQ(readItems(table, static_cast<int>(c.expected.size())), c.expected);
        // One read beyond the expected list, so a surplus item fails as well as a missing one.
        EXPECT_ERROR_STOP(table.readItem(), "Out of DATA");
    }
}

// Spaces between a closing quote and the comma are accepted in the cases above; here a word stands
// there instead.
TEST(CreditsReading, TextAfterAClosingQuoteIsASyntaxError) {
    CreditsTable table({"\"quoted\" tail,next"});
    EXPECT_ERROR_STOP(table.readItem(), "Syntax error");
}

TEST(CreditsReading, AnEmptyTableHasNoData) {
    // The empty list must be passed explicitly, since a table built without arguments holds the
    // built-in credits.
    CreditsTable table(Items{});
    EXPECT_ERROR_STOP(table.readItem(), "Out of DATA");
}

TEST(CreditsReading, RestartGoesBackToTheFirstItem) {
    CreditsTable table({"a,b", "c"});
    EXPECT_EQ(readItems(table, 3), (Items{"a", "b", "c"}));
    table.restart();
    EXPECT_EQ(table.readItem(), "a");
    // Two restarts in a row must act as one, not skip or fail.
    table.restart();
    table.restart();
    EXPECT_EQ(readItems(table, 2), (Items{"a", "b"}));
}

TEST(OurCredits, RecordsHaveTheirItemAndBlankCounts) {
    const struct {
        std::size_t items;
        std::size_t blanks;
    } shape[] = {{9, 0}, {6, 0}, {9, 0},   {22, 16}, {2, 1},  {9, 0},   {6, 0},   {9, 0}, {22, 16},
                 {2, 1}, {9, 0}, {16, 12}, {18, 10}, {17, 8}, {19, 14}, {33, 30}, {8, 1}, {26, 18}};
    // The counts must agree before the loop, which uses the same index for both lists.
    ASSERT_EQ(CreditsTable::ourRecords().size(), std::size(shape));
    for (std::size_t r = 0; r < std::size(shape); ++r) {
        const Items items = itemsOfRecord(r);
        // Records are numbered from 1 in the messages but from 0 in itemsOfRecord.
        EXPECT_EQ(items.size(), shape[r].items) << "record " << r + 1;
        EXPECT_EQ(items.size() - nonBlank(items).size(), shape[r].blanks) << "record " << r + 1;
    }
}

TEST(OurCredits, OnePassEndsWithTheMarkerAfterItem241) {
    CreditsTable table;
    const Items pass = readItems(table, itemsInTable - 1);
    // 127 is the sum of the blanks column in the shape table.
    EXPECT_EQ(std::ranges::count(pass, std::string()), 127);
    EXPECT_TRUE(std::ranges::none_of(
        pass, [](const std::string& s) { return s.find(endMarker) != std::string::npos; }));
    EXPECT_EQ(table.readItem(), endMarker);
    EXPECT_ERROR_STOP(table.readItem(), "Out of DATA");
    // A restart must also work after the table has run out.
    table.restart();
    EXPECT_EQ(table.readItem(), pass.front());
}

// Records 0 to 4 hold 9 + 6 + 9 + 22 + 2 = 48 items, so the second run starts at index 48 and the
// third at 96.
TEST(OurCredits, TheOpeningRunsTwiceAndItsFirstRecordAThirdTime) {
    const Items items = allItems();
    const auto opening = [&](std::size_t from, std::size_t count) {
        return Items(items.begin() + static_cast<std::ptrdiff_t>(from),
                     items.begin() + static_cast<std::ptrdiff_t>(from + count));
    };
    EXPECT_EQ(opening(48, 48), opening(0, 48));
    EXPECT_EQ(opening(96, 9), opening(0, 9));
    // Record 5 is "here we go again" and the blank from its final comma.
    EXPECT_EQ(opening(46, 2), (Items{"here we go again", ""}));
    EXPECT_EQ(items[48], items[0]);
}

TEST(OurCredits, TheAuthorIsOneHandleAndTheTestersTenOthers) {
    const Items announcement = itemsOfRecord(0);
    // The handle is taken from the data, so the test fixes where it recurs and not how it is
    // spelled.
    const std::string author = announcement[0];
    EXPECT_EQ(announcement, (Items{author, "presents", "a game", "PD game that is", "by", author,
                                   "graphix by", author, "programming by"}));
    EXPECT_EQ(itemsOfRecord(1),
              (Items{author, "everything else by", author, "many thanx to", author, "and all beta testers"}));
    Items testers = itemsOfRecord(2);
    // Nine testers fill record 2 and the tenth opens record 3; a set of 10 shows that no two are
    // equal.
    testers.push_back(itemsOfRecord(3).front());
    const std::set<std::string> distinct(testers.begin(), testers.end());
    EXPECT_EQ(distinct.size(), 10u);
    EXPECT_FALSE(distinct.contains(author));
    EXPECT_FALSE(distinct.contains(""));
    const Items cheatCode = nonBlank(itemsOfRecord(14));
    ASSERT_EQ(cheatCode.size(), 5u);
    EXPECT_EQ(Items(cheatCode.begin() + 1, cheatCode.end()),
              (Items{"heh", author, "presents", "a cheat code"}));
}

// Comparing sorted lists leaves the order of the words open but still counts repeats, such as the
// two "heh" of record 3.
TEST(OurCredits, FixedWordsStandWhereTheyBelong) {
    const Items lastTester = nonBlank(itemsOfRecord(3));
    EXPECT_EQ(sorted(Items(lastTester.begin() + 1, lastTester.end())),
              sorted({"still here", "heh", "heh", "ok", "ok"}));
    EXPECT_EQ(itemsOfRecord(4), (Items{"here we go again", ""}));
    const Items title = nonBlank(itemsOfRecord(11));
    EXPECT_EQ(sorted(title), sorted({"Ruk", "was written", "last year", "heh"}));
    EXPECT_EQ(sorted(nonBlank(itemsOfRecord(15))), sorted({"NOT", "he he", "ok"}));
    EXPECT_EQ(itemsOfRecord(16).back(), "");
    EXPECT_EQ(itemsOfRecord(17).back(), endMarker);
}

TEST(OurCredits, EveryItemIsLettersAndSpacesOfAtMost20Characters) {
    const Items items = allItems();
    // The bound leaves out the last item, the end marker, whose dots are not letters. Blank items
    // pass, as all_of holds for an empty string.
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        const std::string& item = items[i];
        EXPECT_LE(item.size(), 20u) << item;
        EXPECT_TRUE(std::ranges::all_of(
            item, [](char c) { return c == ' ' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }))
            << "item " << i + 1 << ": " << item;
    }
}
