// zarizuda-assets check on a folder whose "ruk.set" another program holds a lock on: a shared
// (read) lock does not stand in the intro's way, an exclusive one does, and check says that
// another program holds the file.

#include <gtest/gtest.h>

#include "asset_tool_runner.h"
#include "support/held_lock.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

// What check says of a "ruk.set" that another program is writing (the words that matter).
constexpr const char* lockedSettingsHint = "another program is writing it";
constexpr const char* runsToTheHandOff = "the intro runs to the hand-off of ./ruk";

class CheckLockedSettings : public ::testing::TestWithParam<LockKind> {};

TEST_P(CheckLockedSettings, AReadLockPassesAWriteLockIsSaidToBeAnotherPrograms) {
    TemporaryDirectory dir;
    for (const auto& entry : fs::directory_iterator(builtDataDirectory().parent_path() / "demo"))
        fs::copy(entry.path(), dir / entry.path().filename().string());
    const HeldLock lock(dir / "ruk.set", GetParam());
    ASSERT_TRUE(lock.held());

    const ToolRun run = runAssets({"check", dir.path().string()});
    const std::string said = run.output + run.errors;
    if (isShared(GetParam())) {
        EXPECT_EQ(run.exitStatus, 0) << said;
        EXPECT_NE(said.find(runsToTheHandOff), std::string::npos) << said;
    } else {
        EXPECT_NE(run.exitStatus, 0) << said;
        EXPECT_NE(said.find(lockedSettingsHint), std::string::npos) << said;
        EXPECT_NE(said.find("Permission denied"), std::string::npos) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CheckLockedSettings,
                         ::testing::Values(LockKind::RecordRead, LockKind::RecordWrite, LockKind::FlockShared,
                                           LockKind::FlockExclusive),
                         [](const auto& test) { return nameOf(test.param); });

}  // namespace
