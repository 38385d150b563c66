// The files the tools write get the modes the user's umask gives any new file (0666 less the
// umask), like the files of other programs: readable by others under 022, by the owner alone
// under 077.

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

#include "asset_tool_runner.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

// Runs the built tools through the shell under a chosen umask and reads the permission bits of the
// file they leave behind. The table of outputs is crossed with two umasks by modeCases, and the
// single test builds a command line from each pair. Arguments with a prefix become full paths
// through resolved; the rest stay relative and so end up in the test's temporary directory. Two
// masks are needed: a file made for the owner alone passes under 077 but not under 022, and a
// fixed 0644 the other way round.
struct Output {
    const char* name;
    const char* tool;
    std::vector<std::string> arguments;  // "@data/" names a built data file, "@source/" a source file
    // Relative to the temporary directory; for the frames it is the first picture inside the
    // directory the tool is given.
    const char* written;
};

struct ModeCase {
    Output output;
    mode_t umask;
};
// Octal, as a umask is usually written: 022 would otherwise be listed as 18.
void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.output.name << " umask " << std::oct << c.umask;
}

// The numbers cut off are the lengths of the prefixes, 6 for "@data/" and 8 for "@source/"; a
// renamed prefix needs its number changed too.
std::string resolved(const std::string& argument) {
    if (argument.starts_with("@data/")) return (builtDataDirectory() / argument.substr(6)).string();
    if (argument.starts_with("@source/")) return (sourceDirectory() / argument.substr(8)).string();
    return argument;
}

class ToolOutputMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ToolOutputMode, IsWhatTheUmaskGivesANewFile) {
    const auto& [output, mask] = GetParam();
    TemporaryDirectory dir;
    // The shell sets the directory and the umask, so the test process keeps its own. The mask is
    // written digit by digit in octal: 022 gives 0, 2 and 2, where std::to_string(mask) would give
    // "18".
    std::string command = "cd '" + dir.path().string() + "' && umask " + std::to_string(mask >> 6 & 7) +
                          std::to_string(mask >> 3 & 7) + std::to_string(mask & 7) + " && '" +
                          (builtDataDirectory().parent_path() / "bin" / output.tool).string() + "'";
    for (const std::string& argument : output.arguments) command += " '" + resolved(argument) + "'";
    // The tool's messages go to out.txt in the temporary directory, since the cd has run by then.
    ASSERT_EQ(std::system((command + " >out.txt 2>&1").c_str()), 0) << command;
    struct stat info {};
    ASSERT_EQ(::stat((dir / output.written).c_str(), &info), 0) << output.written << " was not written";
    // 0777 leaves out the bits for the file's type. Under 022 the expected mode is 0644, under 077
    // it is 0600.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << std::oct << (info.st_mode & 0777);
}

const Output outputs[] = {
    {"Bsv2Png", "zarizuda-assets", {"bsv2png", "@data/mermer.bsv", "picture.png"}, "picture.png"},
    {"Font", "zarizuda-assets", {"font", "@source/assets/obli-font.txt", "obli.fnt"}, "obli.fnt"},
    {"Font2Png", "zarizuda-assets", {"font2png", "@data/obli.fnt", "sheet.png"}, "sheet.png"},
    {"GimpPalette", "zarizuda-assets", {"palette", "gradient", "gradient.gpl"}, "gradient.gpl"},
    {"PaletteSwatch", "zarizuda-assets", {"palette", "stars", "stars.png"}, "stars.png"},
    {"CaptureFrames",
     "zarizuda-capture",
     {"--dir", "@data/../demo", "--clock", "43200", "--until", "1", "--frames", "frames"},
     "frames/frame-000001.png"},
    {"CaptureSound",
     "zarizuda-capture",
     {"--dir", "@data/../demo", "--clock", "43200", "--until", "1", "--audio", "intro.wav"},
     "intro.wav"},
};

// Seven outputs under two masks make 14 cases.
std::vector<ModeCase> modeCases() {
    std::vector<ModeCase> cases;
    for (const Output& output : outputs)
        for (const mode_t mask : {mode_t{022}, mode_t{077}}) cases.push_back({output, mask});
    return cases;
}

// Any mask other than 022 is named Umask077 here, so a third mask needs a suffix of its own, or
// two tests would share a name.
INSTANTIATE_TEST_SUITE_P(Outputs, ToolOutputMode, ::testing::ValuesIn(modeCases()), [](const auto& test) {
    return std::string(test.param.output.name) + (test.param.umask == 022 ? "Umask022" : "Umask077");
});

}  // namespace
