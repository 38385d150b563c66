// The built intro when one of its three files is something a game folder can hold but that is no
// plain file: a named pipe, a device, a socket, a directory, a dangling link, a link loop, or a
// file far larger than its format. Whatever it is, the run ends by itself within seconds, with the
// report and 255 (or runs, where the content is fine), starts no game, and leaves "ruk.set" as it
// was. The font and the settings are read before the star scene, so those runs use SDL's dummy
// drivers; the picture comes after the star scene, so its runs use the capture tool, whose keys
// end the scenes.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/intro_folder.h"
#include "support/text_pattern.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A run that ends by itself does so long before this; one that blocks or spins never does.
constexpr auto endsBy = 10s;
// A run whose content is fine is still in its star scene after this, with nothing written.
constexpr auto stillRunningAfter = 2s;
// Far more than any loader may read: reading it to the end would take minutes.
constexpr std::uintmax_t hugeSize = std::uintmax_t{1} << 40;

enum class Kind {
    Pipe,
    Device,
    Socket,
    DirectoryLink,
    DanglingLink,
    LinkIntoMissingFolder,
    LinkLoop,
    Huge,
    LinkToGoodFile
};

struct SpecialFile {
    std::string name;
    const char* file;
    Kind kind;
    const char* message;  // nullptr: the content is fine and the intro runs
};

void PrintTo(const SpecialFile& c, std::ostream* out) { *out << c.name; }

void makeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(fd);  // the socket file stays, with nobody listening
}

// Our own file of that name, followed by a hole up to hugeSize.
void makeHuge(const fs::path& path) {
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(hugeSize)), 0) << std::strerror(errno);
}

void prepare(const IntroFolder& folder, const SpecialFile& c) {
    const fs::path path = folder / c.file;
    if (c.kind == Kind::Huge) return makeHuge(path);
    if (c.kind == Kind::LinkToGoodFile) {
        fs::rename(path, folder / "the-real-one");
        return fs::create_symlink("the-real-one", path);
    }
    fs::remove(path);
    switch (c.kind) {
        case Kind::Pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
        case Kind::Device: fs::create_symlink("/dev/zero", path); break;
        case Kind::Socket: makeSocket(path); break;
        case Kind::DirectoryLink:
            fs::create_directory(folder / "a-folder");
            fs::create_symlink("a-folder", path);
            break;
        case Kind::DanglingLink: fs::create_symlink("moved-away", path); break;
        case Kind::LinkIntoMissingFolder: fs::create_symlink("profile/moved-away", path); break;
        case Kind::LinkLoop:
            fs::create_symlink("loop-b", path);
            fs::create_symlink(c.file, folder / "loop-b");
            break;
        case Kind::Huge:
        case Kind::LinkToGoodFile: break;
    }
}

// What "ruk.set" is, without ever opening it (it may be a pipe, or a terabyte of hole): its type,
// size, change time and first bytes, and where a link points and whether its target exists.
struct EntryState {
    bool exists = false;
    mode_t type = 0;
    off_t size = 0;
    timespec modified{};
    std::string linkTarget;
    bool targetExists = false;
    std::vector<char> head;
    friend bool operator==(const EntryState& a, const EntryState& b) {
        return a.exists == b.exists && a.type == b.type && a.size == b.size &&
               a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
               a.linkTarget == b.linkTarget && a.targetExists == b.targetExists && a.head == b.head;
    }
};

EntryState entryState(const fs::path& path) {
    EntryState state;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return state;
    state.exists = true;
    state.type = info.st_mode & S_IFMT;
    state.size = info.st_size;
    state.modified = info.st_mtim;
    if (S_ISLNK(info.st_mode)) {
        state.linkTarget = fs::read_symlink(path).string();
        std::error_code ignored;
        state.targetExists = fs::exists(path, ignored);
    }
    if (S_ISREG(info.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        state.head.resize(128);
        in.read(state.head.data(), static_cast<std::streamsize>(state.head.size()));
        state.head.resize(static_cast<std::size_t>(in.gcount()));
    }
    return state;
}

std::string reportOf(const std::string& message) {
    return text_pattern::report(text_pattern::literal(message));
}

bool needsThePictureStep(const SpecialFile& c) { return std::strcmp(c.file, introfolder::picture) == 0; }

class SpecialFileRun : public ::testing::TestWithParam<SpecialFile> {};

TEST_P(SpecialFileRun, EndsByItselfWithItsReportOrRuns) {
    const SpecialFile& c = GetParam();
    if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
    IntroFolder folder;
    prepare(folder, c);
    if (HasFatalFailure()) return;
    const EntryState settingsBefore = entryState(folder / introfolder::settings);

    ChildResult run;
    const auto started = std::chrono::steady_clock::now();
    if (needsThePictureStep(c)) {
        run = runChild(builtProgram("zarizuda-capture"), {"--keys", "2,4", "--clock", "43200"},
                       {.directory = folder.path(), .environment = {}, .unset = displayVariables()}, endsBy);
    } else {
        ChildProcess intro(
            builtProgram("zarizuda"), {},
            {.directory = folder.path(), .environment = dummyDrivers(), .unset = displayVariables()});
        run.status =
            intro.waitFor(c.message != nullptr ? std::chrono::milliseconds(endsBy) : stillRunningAfter);
        if (c.message == nullptr && !run.status) {
            // Still in the star scene, as it should be: a signal ends it.
            intro.signal(SIGTERM);
            const auto ended = intro.waitFor(2s);
            ASSERT_TRUE(ended) << "the running intro did not end on SIGTERM";
            EXPECT_EQ(*ended, 128 + SIGTERM);
        }
        run.output = intro.output();
    }
    const auto took = std::chrono::steady_clock::now() - started;

    if (c.message != nullptr) {
        ASSERT_TRUE(run.status) << "still running after " << endsBy.count() << " s; it wrote: " << run.output;
        EXPECT_EQ(*run.status, 255);
        EXPECT_TRUE(text_pattern::matches(run.output, reportOf(c.message)))
            << "expected the report of \"" << c.message << "\", got: " << run.output;
        EXPECT_LT(took, 5s) << "the report came only after a long time";
    } else if (needsThePictureStep(c)) {
        ASSERT_TRUE(run.status) << "still running after " << endsBy.count() << " s";
        EXPECT_EQ(*run.status, 0) << run.output;
        EXPECT_EQ(run.output, "hand-off: ./ruk\n");
    } else {
        EXPECT_EQ(run.output, "") << "the intro stopped, though the file's content is fine";
    }
    EXPECT_FALSE(folder.gameStarted());
    EXPECT_TRUE(entryState(folder / introfolder::settings) == settingsBefore) << "\"ruk.set\" was changed";
}

constexpr const char* accessError = "Path/File access error";
constexpr const char* fileNotFound = "File not found";

// Every kind for one file; only where the link leads nowhere do the names part ways: a font or a
// picture that is not there is "File not found", while "ruk.set" is never created through a link.
std::vector<SpecialFile> casesFor(const char* file, const std::string& prefix, const char* missing) {
    const auto named = [&](const char* kind) { return prefix + kind; };
    return {
        {named("Pipe"), file, Kind::Pipe, accessError},
        {named("Device"), file, Kind::Device, accessError},
        {named("Socket"), file, Kind::Socket, accessError},
        {named("DirectoryLink"), file, Kind::DirectoryLink, accessError},
        {named("DanglingLink"), file, Kind::DanglingLink, missing},
        {named("LinkIntoMissingFolder"), file, Kind::LinkIntoMissingFolder, missing},
        {named("LinkLoop"), file, Kind::LinkLoop, accessError},
        {named("Huge"), file, Kind::Huge, nullptr},
        {named("LinkToGoodFile"), file, Kind::LinkToGoodFile, nullptr},
    };
}

std::vector<SpecialFile> allCases() {
    std::vector<SpecialFile> cases;
    for (auto part : {casesFor(introfolder::font, "Font", fileNotFound),
                      casesFor(introfolder::picture, "Picture", fileNotFound),
                      casesFor(introfolder::settings, "Settings", accessError)})
        cases.insert(cases.end(), part.begin(), part.end());
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<SpecialFile>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Files, SpecialFileRun, ::testing::ValuesIn(allCases()), caseName);

}  // namespace
