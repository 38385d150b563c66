/*
 * Checks a folder by running the reading steps of the intro over its files and gathering what each
 * step says. checkFolder hands one Findings to the font, settings, picture and game checks in
 * turn; each adds problems or, apart from the game check, a part of the summary. Failures arrive
 * either as verdict objects or as ErrorStop exceptions, and both end up as describeProblem text.
 * Nothing is printed until the checks are done, so the output is either the list of problems or
 * one summary line.
 */
#include "check_command.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string_view>

#include <unistd.h>

#include "asset_error.h"
#include "effects/dot_step.h"
#include "font_check.h"
#include "intro/hand_off.h"
#include "intro/settings_file.h"
#include "maker_sources.h"
#include "numeric/error_stop.h"
#include "numeric/run_files.h"
#include "output_file.h"
#include "picture_check.h"
#include "text/credits_table.h"
#include "tune_check.h"

namespace {

namespace fs = std::filesystem;

// These names serve twice: joined to the folder as the path to read, and alone as the label in
// front of a problem or summary part.
constexpr const char* fontName = run_files::font;
constexpr const char* pictureName = run_files::picture;
constexpr const char* gameName = run_files::game;

// Shared by the checks of one run. A check that adds a problem adds no summary part for its file,
// and checkFolder prints the summary only when problems is empty.
struct Findings {
    std::vector<std::string> problems;  // one line each, in the order the intro meets them
    std::vector<std::string> summary;   // the parts of the summary line
};

// The records of the credits' source given, read as the build reads it; none for the built-in ones.
std::optional<std::vector<std::string>> creditRecords(const CommandLine& line) {
    // No value is kept apart from an empty list: checkFont falls back to the built-in records only
    // when there is no value.
    if (!line.credits) return std::nullopt;
    const std::vector<std::uint8_t> bytes =
        readTextSource(*line.credits, largestMakerSource, "a credits source");
    std::vector<std::string> records;
    // The view points into bytes, which therefore has to outlive this loop; the texts are copied
    // into records before both go.
    for (const SourceLine& record : readCreditRecords(
             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), *line.credits))
        records.push_back(record.text);
    return records;
}

// Checks the font against the credits it will have to draw, so the same font can pass with one
// source and fail with another. A font may bring several problems, and each gets its own line.
void checkFont(const fs::path& folder, const std::optional<std::vector<std::string>>& credits,
               Findings& findings) {
    const FontVerdict verdict =
        checkFontFile(folder / fontName, credits ? *credits : CreditsTable::ourRecords());
    for (const AssetProblem& problem : verdict.problems)
        findings.problems.push_back(describeProblem(fontName, problem));
    if (verdict.problems.empty()) {
        findings.summary.push_back(std::string(fontName) + " " + std::to_string(verdict.letters.cellWidth()) +
                                   " x " + std::to_string(verdict.letters.cellHeight()) + " glyphs");
    }
}

// A problem in the intro's own words, and when the intro meets it.
std::string stopProblem(const char* name, const ErrorStop& stop, std::string when,
                        std::string_view otherwise) {
    return describeProblem(name, problemOf(stop, otherwise, std::move(when)));
}

// Used for a missing file and for an unreadable one, so that both are worded alike.
std::string settingProblem(const ErrorStop& stop) {
    return stopProblem(settingsFileName, stop, "when it reads the setting", "make it a readable file");
}

// The intro creates a missing file, which takes a folder this user may write into.
bool creatableIn(const fs::path& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }
// A missing file is no problem in itself: it becomes one only when the folder does not let the
// intro create it. A file that is there must be readable as a setting.
void checkSettings(const fs::path& folder, Findings& findings) {
    const fs::path file = folder / settingsFileName;
    std::error_code error;
    // symlink_status looks at the link itself. A link whose target is gone therefore counts as
    // present and goes on to readSettings, instead of being reported as a file that would be
    // created.
    if (!fs::exists(fs::symlink_status(file, error))) {
        if (!creatableIn(folder)) {
            // Built but not thrown: it only carries the message and cause that settingProblem
            // turns into text.
            ErrorStop stop(std::string(errors::pathFileAccess), std::source_location::current());
            stop.addCause(missingAndNotCreatable(settingsFileName));
            findings.problems.push_back(settingProblem(stop));
            return;
        }
        findings.summary.push_back(std::string(settingsFileName) +
                                   " missing, would be created empty: setting 0, " + drawnFor(0));
        return;
    }
    // What is there is read as the intro reads it, which never creates a file behind a link.
    std::int16_t setting = 0;
    try {
        setting = readSettings(file.string());
    } catch (const ErrorStop& stop) {
        findings.problems.push_back(settingProblem(stop));
        return;
    }
    findings.summary.push_back(std::string(settingsFileName) + " " + settingSummary(setting));
}

void checkPicture(const fs::path& folder, Findings& findings) {
    const PictureVerdict verdict = checkPictureFile(folder / pictureName);
    if (verdict.problem) {
        findings.problems.push_back(describeProblem(pictureName, *verdict.problem));
        return;
    }
    findings.summary.push_back(std::string(pictureName) + " " + std::to_string(verdict.picture.width) +
                               " x " + std::to_string(verdict.picture.height) + " picture");
}

// A program that passes leaves no summary part, since the closing words of the summary line
// already name the hand-off.
void checkGame(const fs::path& folder, Findings& findings) {
    try {
        checkGameProgram((folder / gameName).string());
    } catch (const ErrorStop& stop) {
        findings.problems.push_back(
            stopProblem(gameName, stop, "at the hand-off", "make it an executable file (ELF or #!)"));
    }
}

std::string whoseSources(const CommandLine& line) {
    if (line.credits && line.tune)
        return "the credits of " + *line.credits + " and the tune of " + *line.tune;
    if (line.credits)
        return "the credits of " + *line.credits + " and the tune built into this zarizuda-assets";
    if (line.tune) return "the credits built into this zarizuda-assets and the tune of " + *line.tune;
    return "the credits and the tune built into this zarizuda-assets";
}

// The separator goes in front of a part once text holds something, so "a" and "b" give "a, b", and
// an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace

std::string drawnFor(std::int16_t setting) {
    const std::int16_t count = objectCountOf(setting);
    // A negative count would read as "-3 stars"; it is raised to 0 and comes out as "no stars".
    const int stars = std::max<int>(count, 0);
    const int dots = animatedDotCount(count);
    // Words the number with its plural: 0 gives "no dots", 1 gives "1 dot", 2 gives "2 dots".
    const auto counted = [](int n, const std::string& what) {
        return n == 0 ? "no " + what + "s" : std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    return counted(stars, "star") + " and " + counted(dots, "dot");
}

std::string settingSummary(std::int16_t setting) {
    return "setting " + std::to_string(setting) + ": " + drawnFor(setting);
}

// Returns 1 when there is at least one problem, else 0. A folder that is not one is thrown as an
// AssetError instead, before the checks start.
int checkFolder(const CommandLine& line) {
    const fs::path folder = line.operands.empty() ? fs::path(".") : fs::path(line.operands[0]);
    std::error_code error;
    if (!fs::is_directory(folder, error)) throw AssetError(folder.string() + " is not a folder");
    Findings findings;
    // In the order of the intro's steps: the font, the setting, the credits, the picture, the game.
    checkFont(folder, creditRecords(line), findings);
    checkSettings(folder, findings);
    checkPicture(folder, findings);
    checkGame(folder, findings);
    if (line.tune)
        for (const std::string& problem : tuneSourceProblems(*line.tune))
            findings.problems.push_back(problem);
    // The credits and the tune are compiled into the intro: say whose this check drew and played.
    findings.summary.push_back(whoseSources(line));
    for (const std::string& problem : findings.problems) std::cout << problem << '\n';
    if (!findings.problems.empty()) return 1;
    std::cout << joined(findings.summary) << "; the intro runs to the hand-off of ./ruk\n";
    return 0;
}
