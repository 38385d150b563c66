/*
 * Turns the text of the credits and of the tune into lists of SourceLine, keeping line numbers so
 * that a fault can name its place. Both parsers take their lines from meaningfulLines, which drops
 * notes and empty lines but still counts them; the credits then join indented lines to the record
 * above, while the tune demands its labels in order. A broken rule throws SourceFault, so no
 * partial list is returned.
 */
#include "text/maker_sources.h"

namespace {

constexpr int phraseCount = 4;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view withoutTrailingBlanks(std::string_view line) {
    while (!line.empty() && (isBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

std::string_view withoutLeadingBlanks(std::string_view line) {
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    return line;
}

// Every line that is neither empty nor a note, with its number.
std::vector<SourceLine> meaningfulLines(std::string_view text) {
    std::vector<SourceLine> lines;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = withoutTrailingBlanks(text.substr(0, end));
        // Only the view is shortened, so line still points at its characters. Without a newline
        // the whole rest goes, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (!line.empty() && line.front() != '#') lines.push_back({number, std::string(line), {}});
    }
    return lines;
}

[[noreturn]] void refuse(const std::string& sourceName, int line, const std::string& what) {
    throw SourceFault(sourceName + ": line " + std::to_string(line) + ": " + what);
}

}  // namespace

int SourceLine::lineAt(std::size_t offset) const {
    int found = line;
    for (const auto& [start, number] : continuations)
        if (start <= offset) found = number;
    return found;
}

std::vector<SourceLine> parseCreditRecords(std::string_view text, const std::string& sourceName) {
    std::vector<SourceLine> records;
    for (const SourceLine& line : meaningfulLines(text)) {
        if (!isBlank(line.text.front())) {
            records.push_back(line);
        } else if (records.empty()) {
            refuse(sourceName, line.line,
                   "an indented line goes on with the record above it, and there is none; start the "
                   "first record at the beginning of the line");
        } else {
            SourceLine& record = records.back();
            record.text += " ";
            // Taken after the space and before the text, so the offset is that of the first
            // character added.
            record.continuations.emplace_back(record.text.size(), line.line);
            record.text += withoutLeadingBlanks(line.text);
        }
    }
    if (records.empty())
        throw SourceFault(sourceName + ": holds no record; write the credits one record a line");
    return records;
}

std::vector<SourceLine> parseTunePhrases(std::string_view text, const std::string& sourceName) {
    std::vector<SourceLine> phrases;
    for (const SourceLine& line : meaningfulLines(text)) {
        if (phrases.size() == phraseCount)
            refuse(sourceName, line.line, "the tune has four phrases; remove this line");
        const std::string label = "phrase " + std::to_string(phrases.size() + 1) + ":";
        if (!line.text.starts_with(label))
            refuse(sourceName, line.line, "write the line as \"" + label + " PLAY STRING\"");
        phrases.push_back({line.line, std::string(withoutLeadingBlanks(line.text.substr(label.size()))), {}});
    }
    if (phrases.size() < phraseCount)
        throw SourceFault(sourceName + ": the tune has four phrases; add \"phrase " +
                          std::to_string(phrases.size() + 1) + ": PLAY STRING\"");
    return phrases;
}
