// What lies behind a failure that does not say: the words of the layer that noticed it, or, when
// they say nothing of it, a process that is short of descriptors or of address space right then.
// Each case runs in a child, which may lower its own limits.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "platform/posix/resource_shortage.h"

namespace {

enum class Found { Nothing, Memory, Descriptors };

void noLimit() {}

// `count` descriptors left above the lowest free one.
void leaveDescriptors(int count) {
    const int lowestFree = ::dup(STDERR_FILENO);
    ::close(lowestFree);
    const auto top = static_cast<rlim_t>(lowestFree + count);
    const rlimit limit{top, top};
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// One descriptor left where the display's connection needs two.
void oneDescriptorLeft() { leaveDescriptors(1); }
// Seven left: a display start that ran short of them can have closed that many again.
void sevenDescriptorsLeft() { leaveDescriptors(7); }

// A megabyte of address space left.
void oneMegabyteLeft() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    const rlim_t bytes = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (1 << 20);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
}

Found foundInChild(const std::string& text, const std::function<void()>& limit) {
    const pid_t child = ::fork();
    if (child == 0) {
        limit();
        const auto message = shortageBehind(text);
        ::_exit(!message ? 0 : *message == "Out of memory" ? 1 : *message == "Too many files" ? 2 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 2) << "status " << status;
    return static_cast<Found>(WEXITSTATUS(status));
}

struct Case {
    const char* name;
    const char* text;
    std::function<void()> limit;
    Found found;
};

// GoogleTest names a case by this instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ShortageBehind : public ::testing::TestWithParam<Case> {};

TEST_P(ShortageBehind, IsWhatRanShort) {
    EXPECT_EQ(foundInChild(GetParam().text, GetParam().limit), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ShortageBehind,
    ::testing::Values(
        Case{"SdlOutOfMemory", "Out of memory", noLimit, Found::Memory},
        Case{"LibraryNotMapped", "libXi.so.6: failed to map segment from shared object", noLimit,
             Found::Memory},
        Case{"ThreadNotStarted", "Not enough resources to create thread", noLimit, Found::Memory},
        Case{"SocketsRunOut", "socket(): Too many open files", noLimit, Found::Descriptors},
        Case{"LibraryNotOpened", "libX11.so.6: cannot open shared object file: Error 24", noLimit,
             Found::Descriptors},
        Case{"DisplayRefusedWithPlentyLeft", "Couldn't open X11 display", noLimit, Found::Nothing},
        Case{"SilentWithOneDescriptorLeft", "", oneDescriptorLeft, Found::Descriptors},
        Case{"SilentWithSevenDescriptorsLeft", "", sevenDescriptorsLeft, Found::Descriptors},
        Case{"SilentWithAMegabyteLeft", "", oneMegabyteLeft, Found::Memory}),
    [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

}  // namespace
