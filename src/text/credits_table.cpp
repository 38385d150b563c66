/*
 * Hands out credit items one at a time from records of comma-separated text. The only moving state
 * is a cursor, a record and a place in it: readItem cuts the item there and moves the cursor past
 * its comma, or to the next record where the text ends, and restart puts it back at the start.
 */
#include "text/credits_table.h"

#include <algorithm>
#include <utility>

#include "numeric/error_stop.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::size_t skipBlanks(std::string_view record, std::size_t position) {
    while (position < record.size() && isBlank(record[position])) ++position;
    return position;
}

std::string_view withoutTrailingSpaces(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

CreditsTable::CreditsTable(std::vector<std::string> records) : records_(std::move(records)) {}

std::string CreditsTable::readItem() {
    // The cursor does not wrap by itself: once the last record is used up, items come again only
    // after restart.
    if (record_ >= records_.size()) stopWithError(errors::outOfData);
    const std::string_view record = records_[record_];
    std::size_t position = skipBlanks(record, position_);

    std::string_view item;
    if (position < record.size() && record[position] == '"') {
        // A quoted item keeps commas and spaces; without a closing quote it runs to the end.
        const std::size_t opening = position + 1;
        const std::size_t closing = record.find('"', opening);
        if (closing == std::string_view::npos) {
            item = record.substr(opening);
            position = record.size();
        } else {
            item = record.substr(opening, closing - opening);
            position = skipBlanks(record, closing + 1);
        }
    } else {
        // The last item has no comma: find gives npos, which min turns into the record's end. In
        // "a, b ,c" the second read starts at 2, skips to 3, finds the comma at 5 and yields "b".
        const std::size_t end = std::min(record.find(',', position), record.size());
        item = withoutTrailingSpaces(record.substr(position, end - position));
        position = end;
    }

    if (position == record.size()) {
        ++record_;
        position_ = 0;
    } else if (record[position] == ',') {
        // A comma that ends the record still leaves one more, empty, item in it.
        position_ = position + 1;
    } else {
        stopWithError(errors::syntaxError);
    }
    return std::string(item);
}

void CreditsTable::restart() {
    record_ = 0;
    position_ = 0;
}
