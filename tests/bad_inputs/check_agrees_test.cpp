// `zarizuda-assets check` against the built intro on the same folder: for every damaged file of
// the bad-input table, every kind of special file, every unfit game program and a folder in which
// "ruk.set" cannot be created, the check says the intro stops exactly where and with the message
// the intro stops with, or that it runs on. Where the intro names the cause on standard error, the
// check gives the same words, for a fault in the file's content as for one of opening it. Each case
// runs twice: as the test's user and as one without root's rights, from copies of the programs it
// may run. The cases of the game and its program meet the intro's game check on virtual time,
// where the same sequence reaches it at once; a few of them run the built intro in an X server too.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <fstream>

#include <elf.h>
#include <link.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "bad_input_cases.h"
#include "support/temporary_directory.h"
#include "support/text_pattern.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// ---- More folders: special files, game programs, a folder this user cannot write -------------

void makeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(fd);
}

using Make = std::function<void(const IntroFolder&, const fs::path&)>;

Preparation special(const char* file, Make make) {
    return [file, make](const IntroFolder& folder) { make(folder, folder / file); };
}

std::vector<BadInput> specialFileCases() {
    const std::vector<std::pair<std::string, Make>> kinds = {
        {"Pipe", [](const IntroFolder&, const fs::path& p) { fs::remove(p), ::mkfifo(p.c_str(), 0644); }},
        {"Device",
         [](const IntroFolder&, const fs::path& p) { fs::remove(p), fs::create_symlink("/dev/zero", p); }},
        {"Socket", [](const IntroFolder&, const fs::path& p) { fs::remove(p), makeSocket(p); }},
        {"DirectoryLink",
         [](const IntroFolder& f, const fs::path& p) {
             fs::remove(p);
             fs::create_directory(f / "a-folder");
             fs::create_symlink("a-folder", p);
         }},
        {"DanglingLink",
         [](const IntroFolder&, const fs::path& p) { fs::remove(p), fs::create_symlink("gone", p); }},
        {"LinkLoop",
         [](const IntroFolder& f, const fs::path& p) {
             fs::remove(p);
             fs::create_symlink("loop-b", p);
             fs::create_symlink(p.filename(), f / "loop-b");
         }},
        {"Huge", [](const IntroFolder&, const fs::path& p) { ::truncate(p.c_str(), off_t{1} << 40); }},
        {"LinkToGoodFile",
         [](const IntroFolder& f, const fs::path& p) {
             fs::rename(p, f / "the-real-one");
             fs::create_symlink("the-real-one", p);
         }},
    };
    std::vector<BadInput> cases;
    const std::pair<const char*, const char*> files[] = {{introfolder::font, "SpecialFont"},
                                                         {introfolder::settings, "SpecialSettings"},
                                                         {introfolder::picture, "SpecialPicture"}};
    static std::deque<std::string> names;  // the rows keep pointers to their names, which stay put
    for (const auto& [file, prefix] : files) {
        const Runner runner =
            std::strcmp(file, introfolder::picture) == 0 ? Runner::Capture : Runner::DummyDisplay;
        for (const auto& [kind, make] : kinds) {
            names.push_back(prefix + kind);
            cases.push_back({names.back().c_str(), runner, special(file, make), nullptr});
        }
    }
    return cases;
}

std::vector<std::uint8_t> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program of this machine that marks its start and ends, changed by `change` and put in as the game.
Preparation elfGame(std::function<void(std::vector<std::uint8_t>&)> change) {
    return [change](const IntroFolder& folder) {
        auto bytes = bytesOf(MARKING_GAME);
        change(bytes);
        folder.write(introfolder::game, bytes);
        fs::permissions(folder / introfolder::game, fs::perms::owner_all | fs::perms::group_read |
                                                        fs::perms::group_exec | fs::perms::others_read |
                                                        fs::perms::others_exec);
    };
}

template <typename Field>
void put(std::vector<std::uint8_t>& bytes, std::size_t offset, Field value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The first letter of the path of the program loader (PT_INTERP) changed: a loader that is not there.
void breakLoaderPath(std::vector<std::uint8_t>& bytes) {
    ElfW(Ehdr) header;
    std::memcpy(&header, bytes.data(), sizeof header);
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) entry;
        std::memcpy(&entry, bytes.data() + header.e_phoff + i * header.e_phentsize, sizeof entry);
        if (entry.p_type == PT_INTERP) bytes.at(entry.p_offset + 1) = 'X';
    }
}

Preparation script(const std::string& text, fs::perms mode = fs::perms::all) {
    return [text, mode](const IntroFolder& folder) {
        fs::remove(folder / introfolder::game);
        folder.write(introfolder::game, std::vector<unsigned char>(text.begin(), text.end()));
        fs::permissions(folder / introfolder::game,
                        mode & ~(fs::perms::group_write | fs::perms::others_write));
    };
}

std::vector<BadInput> gameProgramCases() {
    const Runner r = Runner::XServer;
    const fs::perms noExecute = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
    const std::string marker = "echo started > game-started\n";
    return {
        {"ProgramEmpty", r, script(""), nullptr},
        {"ProgramNotExecutable", r, script("#!/bin/sh\n" + marker, noExecute), nullptr},
        {"ProgramWithoutHeader", r, script(marker), nullptr},
        {"ProgramNamingNoInterpreter", r, script("#!\n" + marker), nullptr},
        {"ProgramWithMissingInterpreter", r, script("#!/usr/bin/nonexistent\n" + marker), nullptr},
        {"ProgramWithFolderAsInterpreter", r, script("#!/usr\n" + marker), nullptr},
        {"ProgramWithUnexecutableInterpreter", r, script("#!/etc/hostname\n" + marker), nullptr},
        {"ProgramOfAnotherMachine", r, elfGame([](auto& b) {
             ElfW(Half) machine = 0;
             std::memcpy(&machine, b.data() + offsetof(ElfW(Ehdr), e_machine), sizeof machine);
             put<ElfW(Half)>(b, offsetof(ElfW(Ehdr), e_machine),
                             machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64);
         }),
         nullptr},
        {"ProgramOfTheOtherClass", r,
         elfGame([](auto& b) { b[EI_CLASS] = b[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64; }),
         nullptr},
        {"ProgramOfTheOtherByteOrder", r,
         elfGame([](auto& b) { b[EI_DATA] = b[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB; }),
         nullptr},
        {"ProgramObjectFile", r,
         elfGame([](auto& b) { put<ElfW(Half)>(b, offsetof(ElfW(Ehdr), e_type), ET_REL); }), nullptr},
        {"ProgramWithMissingLoader", r, elfGame(breakLoaderPath), nullptr},
    };
}

// A folder the player may read but not write, without "ruk.set": the intro must create it.
std::vector<BadInput> unwritableFolderCases() {
    return {{"SettingsMissingInAFolderThisUserCannotWrite", Runner::DummyDisplay,
             [](const IntroFolder& folder) {
                 fs::remove(folder / introfolder::settings);
                 fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                                    fs::perms::group_read | fs::perms::group_exec |
                                                    fs::perms::others_read | fs::perms::others_exec);
             },
             nullptr}};
}

// ---- The verdicts ---------------------------------------------------------------------------

// The message the run stops with, or none where it goes on (to the hand-off, or on in its scene).
struct Verdict {
    std::optional<std::string> message;
    std::string file;     // the file the cause names ("" without a cause line)
    std::string problem;  // and what is wrong with it
    std::string said;     // all that was written, for the failure's text
};

Verdict introVerdict(const ChildResult& run) {
    Verdict verdict{std::nullopt, "", "", run.output + run.errors};
    const auto report = text_pattern::groupsOfFirst(run.output, text_pattern::report("(.+)"));
    if (run.status == 255 && report) verdict.message = (*report)[1];
    if (const auto cause = text_pattern::groupsOfFirst(run.errors, "^zarizuda: ([^:]+): (.+) in /.*\n")) {
        verdict.file = (*cause)[1];
        verdict.problem = (*cause)[2];
    }
    return verdict;
}

Verdict checkVerdict(const ChildResult& run) {
    Verdict verdict{std::nullopt, "", "", run.output + run.errors};
    const std::string first = run.output.substr(0, run.output.find('\n'));
    const auto stop =
        text_pattern::groupsOfFirst(first, "^([^:]+): (.+?); .*\\(the intro stops with \"([^\"]+)\"");
    if (run.status == 1 && stop) {
        verdict.file = (*stop)[1];
        verdict.problem = (*stop)[2];
        verdict.message = (*stop)[3];
    } else if (run.status != 0) {
        verdict.message = "check ended with " + std::to_string(run.status.value_or(-1));
    }
    return verdict;
}

// The intro on SDL's dummy drivers until it stops or is seen to go on in its star scene.
ChildResult runOnDummyDisplayBriefly(const IntroFolder& folder, bool unprivileged,
                                     const std::string& programs) {
    Command command{programs + "/zarizuda", {}};
    if (unprivileged) command = withoutRootsRights(folder, command);
    ChildProcess intro(command.program, command.arguments,
                       {.directory = folder.path(),
                        .environment = dummyDrivers(),
                        .unset = displayVariables(),
                        .captureErrors = true});
    ChildResult result;
    result.status = intro.waitFor(3s);
    if (!result.status) {
        intro.signal(SIGTERM);
        intro.waitFor(5s);
    }
    result.output = intro.output();
    result.errors = intro.errors();
    return result;
}

// Copies of the programs in a folder of their own that any user may enter and run from.
class ProgramCopies {
public:
    ProgramCopies() {
        for (const char* name : {"zarizuda", "zarizuda-capture", "zarizuda-assets", "zarizuda-virtual-time"})
            fs::copy_file(builtProgram(name), dir_ / name);
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    }
    std::string path() const { return dir_.path().string(); }

private:
    TemporaryDirectory dir_;
};

struct Agreement {
    BadInput input;
    bool unprivileged;
};
void PrintTo(const Agreement& c, std::ostream* out) { *out << c.input.name; }

class CheckAgreesWithTheIntro : public ::testing::TestWithParam<Agreement> {};

TEST_P(CheckAgreesWithTheIntro, OnTheSameFolder) {
    const BadInput& c = GetParam().input;
    const bool unprivileged = GetParam().unprivileged;
    if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
    std::optional<XvfbServer> x;
    if (c.runner == Runner::XServer) {
        x.emplace();
        if (!x->available()) GTEST_SKIP() << "Xvfb is not installed";
    }
    const ProgramCopies programs;
    IntroFolder folder;
    c.prepare(folder);
    if (HasFatalFailure()) return;

    Command command{programs.path() + "/zarizuda-assets", {"check", folder.path().string()}};
    if (unprivileged) command = withoutRootsRights(folder, command);
    const ChildResult checked = runChild(command.program, command.arguments,
                                         {.directory = folder.path(), .captureErrors = true}, 60s);
    ChildResult ran;
    switch (c.runner) {
        case Runner::DummyDisplay:
            ran = runOnDummyDisplayBriefly(folder, unprivileged, programs.path());
            break;
        case Runner::Capture: ran = runInCapture(folder, unprivileged, programs.path()); break;
        case Runner::XServer: ran = runInXServer(folder, *x, unprivileged, programs.path()); break;
        case Runner::VirtualTime: ran = runOnVirtualTime(folder, unprivileged, programs.path()); break;
    }
    // The folder given back to its owner, who removes it.
    fs::permissions(folder.path(), fs::perms::owner_all, fs::perm_options::add);

    const Verdict intro = introVerdict(ran);
    const Verdict check = checkVerdict(checked);
    EXPECT_EQ(check.message, intro.message)
        << "check said: " << check.said << "\nthe intro said: " << intro.said;
    if (intro.message && !intro.file.empty()) {
        EXPECT_EQ(check.file, intro.file) << check.said;
        EXPECT_EQ(check.problem, intro.problem)
            << "check said: " << check.said << "\nthe intro said: " << intro.said;
    }
}

// The cases that go on to the game check in the built intro too: one that starts the game, one the
// check refuses, one the kernel refuses after the check let it pass.
bool onTheBuiltIntro(const BadInput& input) {
    for (const char* name : {"GameStarted", "GameNotAProgram", "ProgramWithMissingLoader"})
        if (std::strcmp(input.name, name) == 0) return true;
    return false;
}

std::vector<Agreement> agreements() {
    std::vector<BadInput> inputs;
    for (const auto& part : {fontCases(), settingsCases(), zeroSettingCases(), pictureCases(), gameCases(),
                             specialFileCases(), gameProgramCases(), unwritableFolderCases()})
        inputs.insert(inputs.end(), part.begin(), part.end());
    std::vector<Agreement> all;
    for (BadInput input : inputs) {
        if (input.runner == Runner::XServer && !onTheBuiltIntro(input)) input.runner = Runner::VirtualTime;
        all.push_back({input, false});
        all.push_back({input, true});
    }
    return all;
}

std::string agreementName(const ::testing::TestParamInfo<Agreement>& info) {
    return std::string(info.param.input.name) + (info.param.unprivileged ? "_Unprivileged" : "");
}

INSTANTIATE_TEST_SUITE_P(Folders, CheckAgreesWithTheIntro, ::testing::ValuesIn(agreements()), agreementName);

}  // namespace
