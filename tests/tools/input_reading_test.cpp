// How the asset tool reads what a maker gives it: texts as other systems' editors save them, and
// inputs that come through a shell's pipe, which has no size to look at before reading.

#include <gtest/gtest.h>

#include "asset_tool_runner.h"
#include "support/built_files.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

struct TextSource {
    const char* name;
    const char* source;  // below assets/ in the source tree
    // The command line for the source at `input`, with files below `dir`.
    std::vector<std::string> (*arguments)(const fs::path& dir, const fs::path& input);
    const char* output;  // the file the command writes, or none
};

const TextSource textSources[] = {
    {"FontSheet", "obli-font.txt",
     [](const fs::path& dir, const fs::path& input) {
         return std::vector<std::string>{"font", input.string(), (dir / "out.fnt").string()};
     },
     "out.fnt"},
    {"Credits", "credits.txt",
     [](const fs::path&, const fs::path& input) {
         return std::vector<std::string>{"credits", input.string(),
                                         (sourceDirectory() / "assets" / "obli-font.txt").string()};
     },
     nullptr},
    {"Tune", "tune.txt",
     [](const fs::path&, const fs::path& input) {
         return std::vector<std::string>{"tune", input.string()};
     },
     nullptr},
};

// The mark must stand before a line that means something: before a comment it would hide.
std::string withoutLeadingComments(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == '#' || text[start] == ';' || text[start] == '\n'))
        start = text.find('\n', start) + 1;
    return text.substr(start);
}

// A UTF-8 byte-order mark at the start is what several editors write; the text is the same.
TEST(MakersTexts, AByteOrderMarkAtTheStartChangesNothing) {
    for (const TextSource& c : textSources) {
        const std::string text = withoutLeadingComments(sourceFileText(fs::path("assets") / c.source));
        std::vector<ToolRun> runs;
        std::vector<std::vector<unsigned char>> outputs;
        for (const std::string& start : {std::string(), std::string("\xEF\xBB\xBF")}) {
            const TemporaryDirectory dir;
            dir.write("source.txt", start + text);
            runs.push_back(runAssets(c.arguments(dir.path(), dir / "source.txt")));
            if (c.output != nullptr && runs.back().exitStatus == 0) outputs.push_back(dir.read(c.output));
        }
        EXPECT_EQ(runs[0].exitStatus, 0) << c.name << ": " << runs[0].errors;
        EXPECT_EQ(runs[1].exitStatus, 0) << c.name << ": " << runs[1].errors << runs[1].output;
        // The summary names the file, which is the same name in both folders but for the folder.
        EXPECT_EQ(runs[1].output.size(), runs[0].output.size()) << c.name << ": " << runs[1].output;
        if (c.output != nullptr && outputs.size() == 2) {
            EXPECT_EQ(outputs[1], outputs[0]) << c.name;
        }
    }
}

// Through a pipe, an input is refused once more than its largest size has come, never cut there
// and taken; one of exactly that size is read whole, and whatever it is refused for, it is not
// for its size.
TEST(PipedInputs, AreRefusedPastTheirLargestSizeAndReadUpToIt) {
    struct Case {
        const char* name;
        std::string command;  // reads /dev/stdin; $1 is the tool, $2 a folder for the output
        long largest;
    };
    const Case cases[] = {
        {"tune", "\"$1\" tune /dev/stdin", 1L << 20},
        {"font sheet", "\"$1\" font /dev/stdin \"$2/out.fnt\"", 1L << 20},
        {"PNG picture", "\"$1\" png2bsv /dev/stdin \"$2/out.bsv\"", 16L << 20},
    };
    const std::string tool = builtProgram("zarizuda-assets");
    for (const Case& c : cases) {
        for (const long size : {c.largest, c.largest + 1}) {
            const TemporaryDirectory dir;
            const std::string script = "head -c " + std::to_string(size) + " /dev/zero | " + c.command;
            const ToolRun run = runProgram("/bin/sh", {"-c", script, "sh", tool, dir.path().string()});
            EXPECT_EQ(run.exitStatus, 1) << c.name << " of " << size << " bytes: " << run.errors;
            const bool refusedForSize =
                run.errors.find("/dev/stdin is more than " + std::to_string(c.largest) + " bytes") !=
                std::string::npos;
            EXPECT_EQ(refusedForSize, size > c.largest)
                << c.name << " of " << size << " bytes: " << run.errors;
            EXPECT_EQ(fileNamesIn(dir.path()), std::vector<std::string>{}) << c.name;
        }
    }
}

}  // namespace
