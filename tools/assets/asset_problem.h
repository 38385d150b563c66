#pragma once
// What the asset tool says about a file the intro would refuse: what is wrong, what to change,
// and what the intro would do. The checks of the picture and the font share these texts.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/error_stop.h"

struct AssetProblem {
    std::string fault;         // what is wrong with the file
    std::string change;        // what to change so that the intro takes it
    std::string introMessage;  // the error the intro stops with; empty where it goes on regardless
    std::string step;          // when the intro meets the fault, e.g. "when it loads the picture",
                               // or what it does instead where it goes on
};

// "NAME: FAULT; CHANGE (the intro stops with "MESSAGE" STEP)", on one line.
std::string describeProblem(const std::string& name, const AssetProblem& problem);

namespace problem_text {
std::string number(double value);
std::string size(int width, int height);  // "W x H"

// The file as it is on disk; empty when it cannot be read (the intro's message says why).
std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file);
// The length word of a memory-image file's header (the file holds at least the header).
std::size_t dataLength(const std::vector<std::uint8_t>& file);

// Faults that are not about the content: the file is missing or cannot be read.
// The intro's own words for it, where its stop names the cause.
std::optional<AssetProblem> unreadable(const ErrorStop& stop, const std::string& what,
                                       const std::string& step);
// The faults of a memory-image header for a buffer of `room` bytes, as "Bad file mode" names them.
std::optional<AssetProblem> headerProblem(const std::vector<std::uint8_t>& file, std::size_t room,
                                          const std::string& tool, const std::string& step);
// What the file is when it is one of the other kinds the tools know: "a PNG image", "a font file
// (26 glyphs of 8 x 16)", "a picture file (a 320 x 240 picture)"; empty when it is none of them.
// Only a plain file is looked into, and only its first bytes.
std::string kindOf(const std::filesystem::path& file);
}  // namespace problem_text
