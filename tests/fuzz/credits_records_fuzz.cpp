// The credits reader on any records (the input split at line feeds): each read moves the cursor
// on, so the items run out with "Out of DATA" (or a "Syntax error") within one read per comma and
// record; a restart reads the first item again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "text/credits_table.h"

namespace {

std::vector<std::string> recordsOf(std::string_view input) {
    std::vector<std::string> records;
    for (;;) {
        const std::size_t end = input.find('\n');
        records.emplace_back(input.substr(0, end));
        if (end == std::string_view::npos) return records;
        input.remove_prefix(end + 1);
    }
}

// Reads to the end; the first item, or none when the first read already stopped.
std::string readAll(CreditsTable& table, std::size_t mostItems, std::size_t longestRecord) {
    std::string first;
    for (std::size_t read = 0;; ++read) {
        requireThat(read <= mostItems, "the credits reader read more items than its records hold");
        try {
            const std::string item = table.readItem();
            requireThat(item.size() <= longestRecord, "a credit item longer than its record");
            if (read == 0) first = item;
        } catch (const ErrorStop& stop) {
            requireMessageAmong(stop, {errors::outOfData, errors::syntaxError});
            return first;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> records = recordsOf(input);
    std::size_t mostItems = records.size();
    std::size_t longestRecord = 0;
    for (const auto& record : records) {
        for (const char c : record) mostItems += c == ',' ? 1 : 0;
        if (record.size() > longestRecord) longestRecord = record.size();
    }
    CreditsTable table(std::move(records));
    const std::string first = readAll(table, mostItems, longestRecord);
    table.restart();
    try {
        requireThat(table.readItem() == first, "the first item differs after a restart");
    } catch (const ErrorStop& stop) {
        requireMessageAmong(stop, {errors::syntaxError});
    }
    return 0;
}
