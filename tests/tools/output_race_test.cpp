// An output is never replaced without --force, not even one another program creates after the
// tool first looked: the move into place itself refuses.

#include <gtest/gtest.h>

#include "asset_error.h"
#include "asset_tool_runner.h"
#include "output_file.h"
#include "support/temporary_directory.h"

namespace {

const std::vector<std::uint8_t> newBytes{'n', 'e', 'w'};

TEST(OutputFile, AFileMadeBetweenTheCheckAndTheWriteIsNeverReplaced) {
    const TemporaryDirectory dir;
    const std::filesystem::path target = dir / "out.bsv";
    // The check runs on the finished temporary, after the first look and before the move.
    const auto otherProgramWrites = [&dir](const std::filesystem::path&) {
        dir.write("out.bsv", std::string("theirs"));
    };
    try {
        writeOutputFile(target, newBytes, false, otherProgramWrites);
        ADD_FAILURE() << "the output made meanwhile was replaced";
    } catch (const AssetError& error) {
        EXPECT_NE(std::string(error.what()).find("exists; use --force to replace it"), std::string::npos)
            << error.what();
    }
    const std::vector<std::uint8_t> kept = dir.read("out.bsv");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "theirs");
    EXPECT_EQ(fileNamesIn(dir.path()), std::vector<std::string>{"out.bsv"}) << "the temporary is removed";
}

TEST(OutputFile, ForceReplacesAFileMadeMeanwhile) {
    const TemporaryDirectory dir;
    const auto otherProgramWrites = [&dir](const std::filesystem::path&) {
        dir.write("out.bsv", std::string("theirs"));
    };
    writeOutputFile(dir / "out.bsv", newBytes, true, otherProgramWrites);
    EXPECT_EQ(dir.read("out.bsv"), newBytes);
    EXPECT_EQ(fileNamesIn(dir.path()), std::vector<std::string>{"out.bsv"});
}

TEST(OutputFile, ARefusingCheckLeavesNothingBehind) {
    const TemporaryDirectory dir;
    const auto refuse = [](const std::filesystem::path&) { throw AssetError("refused"); };
    EXPECT_THROW(writeOutputFile(dir / "out.bsv", newBytes, false, refuse), AssetError);
    EXPECT_TRUE(fileNamesIn(dir.path()).empty());
}

}  // namespace
