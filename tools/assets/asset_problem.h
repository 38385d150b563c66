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

// The intro's own stop as the tool says it: the cause the intro's code made where it found the
// fault, word for word, and what only the tool adds: when the intro meets it (`step`) and, where
// the cause gives no advice, `otherwise` ("put the font there").
AssetProblem problemOf(const ErrorStop& stop, std::string_view otherwise, std::string step);
// The advice for a file the intro could not open or read: put it there when it is missing, else
// make it readable.
std::string fileAdvice(const ErrorStop& stop, std::string_view what);

namespace problem_text {
std::string number(double value);
std::string size(int width, int height);  // "W x H"

// What the file is when it is one of the other kinds the tools know: "a PNG image", "a font file
// (26 glyphs of 8 x 16)", "a picture file (a 320 x 240 picture)"; empty when it is none of them.
// Only a plain file is looked into, and only its first bytes.
std::string kindOf(const std::filesystem::path& file);
}  // namespace problem_text
