// The built intro on damaged files in the user's folder: whatever a file holds, the run ends with
// its one-line report and status 255, starts no game and leaves "ruk.set" exactly as it was.
// Failures before the star scene run on SDL's dummy drivers; the picture's, and the settings that
// let the intro go on, run on the capture tool, whose keys end the scenes; the game program's run
// on a private X server, with keys pressed in the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

#include <unistd.h>

#include "bad_input_cases.h"
#include "support/text_pattern.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<unsigned char>;

namespace {

// ---- Running them ---------------------------------------------------------------------------

// The whole of standard output is the report: a line break, the message and where, a line break.
std::string reportOf(const std::string& message) {
    return text_pattern::report(text_pattern::literal(message));
}

// The file a case damages, by the start of its name.
std::string fileOf(const std::string& caseName) {
    if (caseName.starts_with("Font")) return introfolder::font;
    if (caseName.starts_with("Setting")) return introfolder::settings;
    if (caseName.starts_with("Picture")) return introfolder::picture;
    return introfolder::game;
}

// Standard error is one line that names the file and the folder, says what is wrong and what to do.
void expectCauseLine(const std::string& errors, const std::string& file, const std::string& problem,
                     const std::filesystem::path& folder) {
    const std::string start = "zarizuda: " + file + ": " + problem;
    EXPECT_EQ(errors.substr(0, start.size()), start) << "standard error: " << errors;
    const std::string place = " in " + fs::canonical(folder).string() + " (";
    EXPECT_NE(errors.find(place), std::string::npos) << "the folder is not named: " << errors;
    EXPECT_TRUE(errors.ends_with(")\n")) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line: " << errors;
}

class BadInputRun : public ::testing::TestWithParam<BadInput> {
protected:
    void runCase() {
        const BadInput& c = GetParam();
        if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
        std::optional<XvfbServer> x;
        if (c.runner == Runner::XServer) {
            x.emplace();
            if (!x->available()) GTEST_SKIP() << "Xvfb is not installed";
        }

        IntroFolder folder;
        c.prepare(folder);
        const FileState settingsBefore = fileState(folder / introfolder::settings);

        ChildResult run;
        switch (c.runner) {
            case Runner::DummyDisplay: run = runOnDummyDisplay(folder, c.unprivileged); break;
            case Runner::Capture: run = runInCapture(folder, c.unprivileged); break;
            case Runner::XServer: run = runInXServer(folder, *x); break;
            case Runner::VirtualTime: run = runOnVirtualTime(folder, c.unprivileged); break;
        }
        ASSERT_TRUE(run.status.has_value()) << "the run did not end; it wrote: " << run.output;

        if (c.message != nullptr) {
            EXPECT_EQ(*run.status, 255);
            EXPECT_TRUE(text_pattern::matches(run.output, reportOf(c.message)))
                << "expected the report of \"" << c.message << "\", got: " << run.output;
            EXPECT_FALSE(folder.gameStarted());
            ASSERT_NE(c.problem, nullptr);
            expectCauseLine(run.errors, fileOf(c.name), c.problem, folder.path());
        } else if (c.runner == Runner::Capture) {
            EXPECT_EQ(*run.status, 0) << run.output;
            EXPECT_EQ(run.output, "hand-off: ./ruk\n");
        } else {
            EXPECT_EQ(*run.status, 0) << run.output;
            EXPECT_TRUE(folder.gameStarted());
        }

        const FileState settingsAfter = fileState(folder / introfolder::settings);
        if (settingsBefore.exists) {
            EXPECT_TRUE(settingsAfter == settingsBefore) << "\"ruk.set\" was changed";
        } else {
            // The one thing the intro may write: an empty "ruk.set" where there was none.
            EXPECT_TRUE(settingsAfter.exists && !settingsAfter.directory && settingsAfter.bytes.empty());
        }
    }
};

std::string caseName(const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; }

class BadInputOnDummyDisplay : public BadInputRun {};
class BadInputInCapture : public BadInputRun {};
class BadInputOnXvfb : public BadInputRun {};

TEST_P(BadInputOnDummyDisplay, EndsWithItsReport) { runCase(); }
TEST_P(BadInputInCapture, EndsWithItsReportOrHandsOver) { runCase(); }
TEST_P(BadInputOnXvfb, EndsWithItsReportOrStartsTheGame) { runCase(); }

std::vector<BadInput> joined(std::vector<BadInput> a, const std::vector<BadInput>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `zarizuda-assets check` on the same folders: the intro's own message where the intro stops, the
// summary where it reaches the hand-off, and nothing written, not even an empty "ruk.set".
class BadInputChecked : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputChecked, SaysWhatTheIntroWouldSayAndWritesNothing) {
    const BadInput& c = GetParam();
    if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
    IntroFolder folder;
    c.prepare(folder);
    std::vector<FileState> before;
    for (const char* name :
         {introfolder::font, introfolder::picture, introfolder::settings, introfolder::game})
        before.push_back(fileState(folder / name));

    Command command{builtProgram("zarizuda-assets"), {"check", folder.path().string()}};
    if (c.unprivileged) command = withoutRootsRights(folder, command);
    const ChildResult run = runChild(command.program, command.arguments, {.directory = folder.path()}, 60s);
    ASSERT_TRUE(run.status.has_value());

    if (c.message != nullptr) {
        EXPECT_EQ(*run.status, 1) << run.output;
        EXPECT_NE(run.output.find("(the intro stops with \"" + std::string(c.message) + "\""),
                  std::string::npos)
            << "expected \"" << c.message << "\", got: " << run.output;
    } else {
        EXPECT_EQ(*run.status, 0) << run.output;
        EXPECT_NE(run.output.find("the intro runs to the hand-off of ./ruk\n"), std::string::npos)
            << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1)
            << "one summary line: " << run.output;
    }
    std::vector<FileState> after;
    for (const char* name :
         {introfolder::font, introfolder::picture, introfolder::settings, introfolder::game})
        after.push_back(fileState(folder / name));
    EXPECT_TRUE(after == before) << "check changed the folder";
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputChecked,
                         ::testing::ValuesIn(joined(joined(joined(fontCases(), settingsCases()),
                                                           joined(zeroSettingCases(), pictureCases())),
                                                    gameCases())),
                         caseName);

INSTANTIATE_TEST_SUITE_P(Files, BadInputOnDummyDisplay,
                         ::testing::ValuesIn(joined(fontCases(), settingsCases())), caseName);
INSTANTIATE_TEST_SUITE_P(Files, BadInputInCapture,
                         ::testing::ValuesIn(joined(zeroSettingCases(), pictureCases())), caseName);
INSTANTIATE_TEST_SUITE_P(Files, BadInputOnXvfb, ::testing::ValuesIn(gameCases()), caseName);

}  // namespace
