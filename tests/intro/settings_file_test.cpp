/*
 * Checks readSettings against real files: the number it returns for a given length and stored
 * single, the error stop it raises and what it leaves on disk. Tests put ruk.set into a temporary
 * directory, with content built by settingsBytes, and pass its path to the read. Mode tests run
 * the read in a child without root's rights; lock tests try it while a lock is held and again once
 * it is gone.
 */
#include "intro/settings_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/error_matchers.h"
#include "support/held_lock.h"
#include "support/temporary_directory.h"

namespace {

// A settings file of `length` bytes whose record 25 (bytes 96..99) holds value, as far as it fits.
std::vector<unsigned char> settingsBytes(std::size_t length, float value) {
    // The buffer has at least 100 bytes while the value goes in, so bytes 96..99 exist; the resize
    // below then cuts it. 25.0f is stored as 00 00 C8 41, and a length of 98 keeps just the two
    // zeros.
    std::vector<unsigned char> bytes(std::max<std::size_t>(length, 100), 0x5A);
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[96 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> (8 * i));
    bytes.resize(length);
    return bytes;
}

struct SettingsCase {
    const char* name;
    std::size_t length;
    float stored;
    std::optional<int> expected;  // none: "Overflow"
};

class SettingsFile : public ::testing::Test {
protected:
    TemporaryDirectory dir;
    std::string path() const { return (dir / "ruk.set").string(); }

    // The read of a test of modes, by a child without root's rights in the opened-up directory.
    int withoutRootsRights(const std::function<int()>& read) {
        // Status 5 stays clear of the 0 to 2 the reads return, so a failed chmod is reported as a
        // run that did not happen.
        if (::chmod(dir.path().c_str(), 0755) != 0) return 5;
        return exitStatusWithoutRootsRights(read);
    }
};

}  // namespace

// Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14 and -2.5 gives -2. 32767 is the
// largest 16-bit result; 40000 is past it.
TEST_F(SettingsFile, ReadsRecord25AsASingleRoundedToEven) {
    const SettingsCase cases[] = {
        {"100 bytes ending in 25.0", 100, 25.0f, 25},
        {"longer file", 400, 500.0f, 500},
        {"98 bytes: the missing two count as 0", 98, 25.0f, 0},
        {"96 bytes: nothing of the record", 96, 25.0f, 0},
        {"0 bytes", 0, 25.0f, 0},
        {"12.5", 100, 12.5f, 12},
        {"13.5", 100, 13.5f, 14},
        {"-2.5", 100, -2.5f, -2},
        {"32767", 100, 32767.0f, 32767},
        {"40000", 100, 40000.0f, std::nullopt},
        {"1e9", 100, 1e9f, std::nullopt},
        {"NaN", 100, std::numeric_limits<float>::quiet_NaN(), std::nullopt},
        {"infinity", 100, std::numeric_limits<float>::infinity(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("ruk.set", settingsBytes(c.length, c.stored));
        // Asks whether a number is expected, not whether it is nonzero: cases expecting 0 come
        // here too.
        if (c.expected) {
            EXPECT_EQ(readSettings(path()), *c.expected);
        } else {
            EXPECT_ERROR_STOP(readSettings(path()), "Overflow");
        }
    }
}

// With 98 bytes, a read that filled the record up to 100 would change the size. The pause before
// the read lets a write show as a different modification time.
TEST_F(SettingsFile, LeavesTheFileExactlyAsItWas) {
    const auto bytes = settingsBytes(98, 25.0f);
    dir.write("ruk.set", bytes);
    struct stat before {};
    ASSERT_EQ(::stat(path().c_str(), &before), 0);
    ::usleep(20000);

    readSettings(path());

    struct stat after {};
    ASSERT_EQ(::stat(path().c_str(), &after), 0);
    EXPECT_EQ(dir.read("ruk.set"), bytes);
    EXPECT_EQ(after.st_size, 98);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Opening for writing would fail on mode 0444. Root passes over mode bits, hence the child, whose
// exit status carries the result back.
TEST_F(SettingsFile, AReadOnlyFileReadsNormally) {
    dir.write("ruk.set", settingsBytes(100, 25.0f));
    ASSERT_EQ(::chmod(path().c_str(), 0444), 0);
    const int status = withoutRootsRights([this] {
        std::int16_t value = 0;
        try {
            value = readSettings(path());
        } catch (const ErrorStop& stop) {
            std::fprintf(stderr, "error stop: %s\n", stop.message().c_str());
            return 1;
        }
        return value == 25 ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << "1: an error stop, 2: another value, 3 to 5: not run unprivileged";
}

TEST_F(SettingsFile, AMissingFileIsCreatedEmptyAndReadsAsZero) {
    EXPECT_EQ(readSettings(path()), 0);
    struct stat info {};
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 0);
}

TEST_F(SettingsFile, ADirectoryIsAnAccessError) {
    ASSERT_EQ(::mkdir(path().c_str(), 0755), 0);
    EXPECT_ERROR_STOP(readSettings(path()), "Path/File access error");
}

TEST_F(SettingsFile, AnUnreadableFileIsAnAccessError) {
    dir.write("ruk.set", settingsBytes(100, 25.0f));
    ASSERT_EQ(::chmod(path().c_str(), 0), 0);
    const int status = withoutRootsRights([this] {
        try {
            readSettings(path());
        } catch (const ErrorStop& stop) {
            return stop.message() == "Path/File access error" ? 0 : 1;
        }
        return 2;
    });
    EXPECT_EQ(status, 0) << "1: another message, 2: read normally, 3 to 5: not run unprivileged";
}

// A record lock never conflicts with locks of its own process, so the writer has to be a forked
// child. It answers on one pipe after trying to lock, then holds on until the other pipe brings a
// byte.
TEST_F(SettingsFile, AWriteLockOfAnotherProgramIsPermissionDenied) {
    dir.write("ruk.set", settingsBytes(100, 25.0f));
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = ::open(path().c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const bool locked = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
        const char answer = locked ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        char ignored;
        (void)!::read(release[0], &ignored, 1);
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    EXPECT_ERROR_STOP(readSettings(path()), "Permission denied");

    (void)!::write(release[1], "x", 1);
    // The writer's exit drops its record lock, so after this wait the last read finds the file
    // free.
    int status = 0;
    ::waitpid(writer, &status, 0);
    for (const int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
    EXPECT_EQ(readSettings(path()), 25);
}

// Another program that only reads the file (a shared lock of either kind) does not stop the
// intro; one that writes it (an exclusive lock) does, until it lets go.
class SettingsFileLocked : public ::testing::TestWithParam<LockKind> {
protected:
    TemporaryDirectory dir;
};

TEST_P(SettingsFileLocked, IsReadUnlessAnotherProgramIsWritingIt) {
    dir.write("ruk.set", settingsBytes(100, 25.0f));
    const std::string path = (dir / "ruk.set").string();
    {
        // The lock ends with this block, so the read after it shows that a refusal does not
        // outlast the lock.
        const HeldLock lock(path, GetParam());
        ASSERT_TRUE(lock.held());
        if (isShared(GetParam())) {
            EXPECT_EQ(readSettings(path), 25);
        } else {
            EXPECT_ERROR_STOP(readSettings(path), "Permission denied");
        }
    }
    EXPECT_EQ(readSettings(path), 25);
}

// On Linux, record locks and flock locks do not see each other, so a check for one kind would miss
// the other.
INSTANTIATE_TEST_SUITE_P(Kinds, SettingsFileLocked,
                         ::testing::Values(LockKind::RecordRead, LockKind::RecordWrite, LockKind::FlockShared,
                                           LockKind::FlockExclusive),
                         [](const auto& test) { return nameOf(test.param); });
