#pragma once
// The makers' text sources of the credits and the tune, and their one reader: the build's table
// writer (tools/tables) turns them into the tables the intro compiles in, and the asset tool
// checks them, both through it:
//
//   credits.txt  one record a line; a line that begins with a space or a tab goes on with the
//                record above it, joined with one space
//   tune.txt     "phrase N: PLAY STRING", N from 1 to 4 in order
//
// In both, lines that begin with # are notes, empty lines are skipped, and trailing spaces, tabs
// and carriage returns are dropped.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SourceLine {
    int line = 0;  // where it starts in the source, from 1
    std::string text;
    // A record joined from several lines: where in `text` each line after the first begins.
    std::vector<std::pair<std::size_t, int>> continuations;

    // The line of the source that holds the character at `offset` of `text`.
    int lineAt(std::size_t offset) const;
};

// A source that breaks a rule: one line naming the source and its line, and what to change.
struct SourceFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The records of the credits; SourceFault where a rule is broken.
std::vector<SourceLine> parseCreditRecords(std::string_view text, const std::string& sourceName);
// The four play strings, phrase 1 first; SourceFault where a rule is broken.
std::vector<SourceLine> parseTunePhrases(std::string_view text, const std::string& sourceName);
