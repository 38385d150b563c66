#pragma once
// The credits: records of comma-separated items read through one cursor.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CreditsTable {
public:
    // Our own table.
    CreditsTable();
    explicit CreditsTable(std::vector<std::string> records);

    // The item at the cursor; "Out of DATA" past the end, "Syntax error" after a closing quote.
    std::string readItem();
    void restart();

    // Made at build time from the maker's source assets/credits.txt.
    static const std::vector<std::string>& ourRecords();

private:
    std::vector<std::string> records_;
    std::size_t record_ = 0;
    std::size_t position_ = 0;
};
