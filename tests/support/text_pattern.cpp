/*
 * Compiles the caller's pattern afresh at each call and hands back plain strings or a bool; a
 * malformed pattern throws std::regex_error.
 */
#include "support/text_pattern.h"

#include <regex>

namespace text_pattern {

namespace {

// Copies the groups out, since the match holds iterators into the searched text; a group that took
// no part becomes an empty string, so the indices stay aligned.
std::vector<std::string> groupsOf(const std::smatch& match) {
    std::vector<std::string> groups;
    for (const auto& group : match) groups.push_back(group.str());
    return groups;
}

}  // namespace

std::string report(const std::string& message) {
    return "\r\n" + message + " in module ZARIZUDA at address " + address + "\r\n";
}

bool matches(const std::string& text, const std::string& pattern) {
    return std::regex_match(text, std::regex(pattern));
}

bool contains(const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex(pattern));
}

std::optional<std::vector<std::string>> groupsOfMatch(const std::string& text, const std::string& pattern) {
    std::smatch match;
    if (!std::regex_match(text, match, std::regex(pattern))) return std::nullopt;
    return groupsOf(match);
}

std::optional<std::vector<std::string>> groupsOfFirst(const std::string& text, const std::string& pattern) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern))) return std::nullopt;
    return groupsOf(match);
}

// In the replacement, $& is the character matched, so a backslash goes before it: a.b becomes
// a\.b.
std::string literal(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\/])");
    return std::regex_replace(text, special, R"(\$&)");
}

}  // namespace text_pattern
