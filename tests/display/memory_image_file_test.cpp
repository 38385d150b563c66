/*
 * Checks that MemoryImageFile::load copies as many data bytes as the header's length says into the
 * destination, and stops with the right message on files it cannot use. Each test writes small
 * files into a temporary folder that is also the current directory, so load gets bare names. The
 * data counts up from 1 over a destination filled with a marker byte, which shows exactly how far
 * a load wrote. Failed loads are also checked for descriptors left open.
 */
#include "display/memory_image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/error_matchers.h"
#include "support/layout_reference.h"
#include "support/temporary_directory.h"

namespace {

using Bytes = std::vector<unsigned char>;
// Must differ from all data bytes; the longest file here counts up only to 45.
constexpr unsigned char untouched = 0xAA;

// A header with the given identifier and words, then dataBytes bytes counting up from 1.
Bytes imageFile(std::uint16_t length, std::size_t dataBytes,
                unsigned char identifier = reference::memoryImageIdentifier, std::uint16_t segment = 0xA000,
                std::uint16_t offset = 0) {
    // The length in the header and the number of data bytes are separate, so a file can promise
    // more or less than it holds.
    Bytes bytes = reference::memoryImageHeader(length, identifier, segment, offset);
    for (std::size_t i = 0; i < dataBytes; ++i) bytes.push_back(static_cast<unsigned char>(i + 1));
    return bytes;
}

// Works on its own copy. The argument must not be empty, as pop_back needs an element.
Bytes withoutLastByte(Bytes bytes) {
    bytes.pop_back();
    return bytes;
}

// The lowest free descriptor: it moves if a load leaves its file open.
int lowestFreeDescriptor() {
    // POSIX open returns the lowest free number, and closing it at once leaves the table as it
    // was. The result is only for comparing.
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(probe);
    return probe;
}

class MemoryImageFileTest : public ::testing::Test {
protected:
    MemoryImageFileTest() : current(directory.path()), destination(40, untouched) {}

    // The number of leading destination bytes that hold the data, the rest still untouched.
    ::testing::AssertionResult holdsData(std::size_t count) const {
        for (std::size_t i = 0; i < destination.size(); ++i) {
            // With a count of 6, bytes 0 to 5 must be 1 to 6 and bytes 6 to 39 the marker, so
            // writing too much fails as well as writing too little.
            const unsigned expected = i < count ? static_cast<unsigned>(i + 1) : untouched;
            if (destination[i] != expected)
                return ::testing::AssertionFailure() << "byte " << i << " is " << int{destination[i]};
        }
        return ::testing::AssertionSuccess();
    }

    // Declared before "current", since members are built in this order and destroyed in reverse:
    // the folder exists before it is entered and outlives that member.
    TemporaryDirectory directory;
    CurrentDirectory current;
    std::vector<std::uint8_t> destination;
};

TEST_F(MemoryImageFileTest, LoadsLengthBytesWhateverTheSegmentAndOffsetSay) {
    // Fewer bytes than the file holds (10 of 25), exactly all, a full destination, and a length of
    // 0 that must ignore the 3 bytes present.
    const struct {
        std::uint16_t length;
        std::size_t dataBytes;
        std::uint16_t segment, offset;
    } cases[] = {{10, 25, 0xA000, 0}, {10, 10, 0xFFFF, 0xFFFF}, {40, 40, 0, 0x1234}, {0, 3, 1, 2}};
    for (const auto& c : cases) {
        // Without this the 40 bytes of the third case would still be there when the last one
        // expects none.
        std::fill(destination.begin(), destination.end(), untouched);
        directory.write("image.bin", imageFile(c.length, c.dataBytes, reference::memoryImageIdentifier,
                                               c.segment, c.offset));
        MemoryImageFile::load("image.bin", destination);
        EXPECT_TRUE(holdsData(c.length)) << c.length;
    }
}

TEST_F(MemoryImageFileTest, RefusesMalformedFilesAndClosesThem) {
    // A file that ends early leaves what was read, here 6 bytes. A length above the 40 bytes of
    // the destination must be refused before any data is copied, even when the file has enough.
    const struct {
        const char* what;
        Bytes file;
        std::size_t loaded;  // data bytes already in the destination when it stops
    } cases[] = {
        {"identifier FEh", imageFile(10, 25, 0xFE), 0},
        {"empty file", {}, 0},
        {"six header bytes", withoutLastByte(reference::memoryImageHeader(10)), 0},
        {"six of ten data bytes", imageFile(10, 6), 6},
        {"no data", imageFile(1, 0), 0},
        {"length beyond the destination", imageFile(41, 41), 0},
        {"length beyond 16 bits of destination", imageFile(0xFFFF, 45), 0},
    };
    const int freeBefore = lowestFreeDescriptor();
    for (const auto& c : cases) {
        std::fill(destination.begin(), destination.end(), untouched);
        directory.write("bad.bin", c.file);
        SCOPED_TRACE(c.what);
        EXPECT_ERROR_STOP(MemoryImageFile::load("bad.bin", destination), "Bad file mode");
        EXPECT_TRUE(holdsData(c.loaded));
        EXPECT_EQ(lowestFreeDescriptor(), freeBefore);
    }
}

TEST_F(MemoryImageFileTest, OpenFailuresNameWhatIsMissing) {
    directory.write("plain.bin", imageFile(1, 1));
    ::mkdir((directory / "folder.bin").c_str(), 0755);
    // The system gives ENOENT for a missing file and a missing folder alike, so the error number
    // alone cannot separate the first two cases. A folder can be opened for reading, so its
    // refusal may come with a descriptor already taken.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"absent.bin", "File not found"},
        {"nowhere/absent.bin", "Path not found"},
        {"plain.bin/absent.bin", "Path not found"},
        {"folder.bin", "Path/File access error"},
    };
    const int freeBefore = lowestFreeDescriptor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ERROR_STOP(MemoryImageFile::load(c.name, destination), c.message);
        EXPECT_EQ(lowestFreeDescriptor(), freeBefore);
    }
    EXPECT_TRUE(holdsData(0));
}

TEST_F(MemoryImageFileTest, UnreadableFileIsAnAccessError) {
    directory.write("locked.bin", imageFile(1, 1));
    ASSERT_EQ(::chmod((directory / "locked.bin").c_str(), 0), 0);
    // The unprivileged user must be able to enter the folder, or the failure would come from the
    // path and not from the file's mode.
    ASSERT_EQ(::chmod(directory.path().c_str(), 0755), 0);
    // Root may read a file of mode 0, so the load runs without root's rights. The message and the
    // destination are checked inside, and only a number comes back.
    const int status = exitStatusWithoutRootsRights([this] {
        try {
            MemoryImageFile::load("locked.bin", destination);
        } catch (const ErrorStop& stop) {
            return stop.message() == "Path/File access error" && holdsData(0) ? 0 : 1;
        }
        // Reached only when load returned without stopping.
        return 2;
    });
    EXPECT_EQ(status, 0) << "1: another message or data written, 2: loaded, 3 or 4: not run unprivileged";
}

}  // namespace
