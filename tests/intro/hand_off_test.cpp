#include "intro/hand_off.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include <elf.h>
#include <link.h>
#include <linux/filter.h>
#include <linux/seccomp.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/error_matchers.h"
#include "support/temporary_directory.h"

namespace {

// A game program that records its argv[0], its arguments (one per line) and its environment. As
// a "#!" script it sees as $0 the path exec was given, not argv[0]; RECORDING_GAME, compiled, sees
// argv[0].
const std::string recordingGame =
    "#!/bin/sh\n"
    "{ echo \"argv0=$0\"; for a in \"$@\"; do echo \"arg=[$a]\"; done; echo \"env=$ZARIZUDA_TEST_MARK\"; } > "
    "record.txt\n";

class HandOff : public ::testing::Test {
public:
    TemporaryDirectory dir;

    void writeGame(const std::string& name, const std::string& text, mode_t mode = 0755) {
        dir.write(name, text);
        ASSERT_EQ(::chmod((dir / name).c_str(), mode), 0);
    }
    void copyCompiledGame() {
        std::filesystem::copy_file(RECORDING_GAME, dir / "ruk",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(::chmod((dir / "ruk").c_str(), 0755), 0);
    }

    // Runs the hand-off in a child inside the directory; returns its exit status.
    int handOffInChild(const std::vector<std::string>& arguments) { return inChild(arguments, true); }
    // The same without the check first.
    int execInChild(const std::vector<std::string>& arguments) { return inChild(arguments, false); }

    int inChild(const std::vector<std::string>& arguments, bool checkFirst,
                const std::function<void()>& beforeExec = {}) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(dir.path().c_str()) != 0) ::_exit(99);
            const int report = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(report, STDOUT_FILENO);
            ::setenv("ZARIZUDA_TEST_MARK", "kept", 1);
            try {
                if (checkFirst) checkGameProgram();
            } catch (const ErrorStop&) {
                ::_exit(98);
            }
            if (beforeExec) beforeExec();
            ::_exit(execGameProgram(arguments));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string record() const {
        std::ifstream in(dir / "record.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace

TEST_F(HandOff, TheGameReceivesTheArgumentsAndEnvironmentUnchanged) {
    const struct {
        bool compiled;
        const char* argv0;
    } games[] = {
        {false, "./ruk"},  // the path the game was started by
        {true, "ruk"},     // the name the intro gives it
    };
    for (const auto& game : games) {
        SCOPED_TRACE(game.compiled ? "compiled game" : "script game");
        std::filesystem::remove(dir / "record.txt");
        if (game.compiled) {
            copyCompiledGame();
        } else {
            writeGame("ruk", recordingGame);
        }
        EXPECT_EQ(handOffInChild({"-level", "two words", "", "last"}), 0);
        EXPECT_EQ(record(), std::string("argv0=") + game.argv0 +
                                "\narg=[-level]\narg=[two words]\narg=[]\narg=[last]\nenv=kept\n");
    }
}

TEST_F(HandOff, AGameOnlyOnThePathIsNeverRun) {
    TemporaryDirectory elsewhere;
    elsewhere.write("ruk", recordingGame);
    ASSERT_EQ(::chmod((elsewhere / "ruk").c_str(), 0755), 0);
    const std::string oldPath = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (elsewhere.path().string() + ":" + oldPath).c_str(), 1);
    const int status = handOffInChild({});
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(status, 98);
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "record.txt"));
}

// ---- The check before shut-down, against what exec then does --------------------------------

namespace {

std::vector<std::uint8_t> compiledGame() {
    std::ifstream in(RECORDING_GAME, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Field>
void put(std::vector<std::uint8_t>& bytes, std::size_t offset, Field value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Our compiled game with one change to its ELF header (the test runs where it was built, so the
// header is in our own class and byte order).
std::vector<std::uint8_t> compiledGameWith(const std::function<void(std::vector<std::uint8_t>&)>& change) {
    auto bytes = compiledGame();
    change(bytes);
    return bytes;
}

ElfW(Ehdr) headerOf(const std::vector<std::uint8_t>& bytes) {
    ElfW(Ehdr) header;
    std::memcpy(&header, bytes.data(), sizeof header);
    return header;
}

// The offset of the program loader's path (PT_INTERP) in the compiled game, or 0 when it has none.
std::size_t loaderPathOffset(const std::vector<std::uint8_t>& bytes) {
    const auto header = headerOf(bytes);
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) entry;
        std::memcpy(&entry, bytes.data() + header.e_phoff + i * header.e_phentsize, sizeof entry);
        if (entry.p_type == PT_INTERP) return entry.p_offset;
    }
    return 0;
}

struct GameFile {
    const char* name;
    // Puts the game into the folder (the folder's path is given for "#!" lines that name a file in it).
    std::function<void(HandOff&, const std::string& folder)> make;
    const char* refusal;  // nullptr: the game is fit and starts
    // The kernel's own loader checks neither the class nor the byte order of the identification
    // bytes: such a header is refused all the same, as the program behind it is not ours.
    bool execFailsToo = true;
};

void PrintTo(const GameFile& c, std::ostream* out) { *out << c.name; }

auto script(std::string text, mode_t mode = 0755) {
    return [text, mode](HandOff& test, const std::string&) { test.writeGame("ruk", text, mode); };
}
auto scriptRunBy(const std::string& interpreter) {
    return [interpreter](HandOff& test, const std::string& folder) {
        test.writeGame("ruk", "#!" + folder + "/" + interpreter + "\n");
    };
}
auto binary(std::function<std::vector<std::uint8_t>()> bytes) {
    return [bytes](HandOff& test, const std::string&) {
        test.dir.write("ruk", bytes());
        ASSERT_EQ(::chmod((test.dir / "ruk").c_str(), 0755), 0);
    };
}

constexpr const char* accessError = "Path/File access error";

const GameFile gameFiles[] = {
    {"Missing", [](HandOff&, const std::string&) {}, "File not found"},
    {"Directory",
     [](HandOff& test, const std::string&) { ASSERT_EQ(::mkdir((test.dir / "ruk").c_str(), 0755), 0); },
     accessError},
    {"NotExecutable", script(recordingGame, 0644), accessError},
    {"Empty", script(""), accessError},
    {"TextWithoutHeader", script("echo started > record.txt\n"), accessError},
    {"NoInterpreterNamed", script("#!\necho started > record.txt\n"), accessError},
    {"MissingInterpreter", script("#!/nonexistent/interpreter\n"), accessError},
    {"InterpreterIsADirectory",
     [](HandOff& test, const std::string& folder) {
         ASSERT_EQ(::mkdir((test.dir / "shell").c_str(), 0755), 0);
         scriptRunBy("shell")(test, folder);
     },
     accessError},
    {"InterpreterNotExecutable",
     [](HandOff& test, const std::string& folder) {
         test.writeGame("shell", "#!/bin/sh\n", 0644);
         scriptRunBy("shell")(test, folder);
     },
     accessError},
    {"ElfOfAnotherMachine", binary([] {
         return compiledGameWith([](auto& b) {
             const auto ours = headerOf(b).e_machine;
             put<ElfW(Half)>(b, offsetof(ElfW(Ehdr), e_machine), ours == EM_AARCH64 ? EM_X86_64 : EM_AARCH64);
         });
     }),
     accessError},
    {"ElfOfTheOtherClass", binary([] {
         return compiledGameWith(
             [](auto& b) { b[EI_CLASS] = b[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64; });
     }),
     accessError, false},
    {"ElfOfTheOtherByteOrder", binary([] {
         return compiledGameWith(
             [](auto& b) { b[EI_DATA] = b[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB; });
     }),
     accessError, false},
    {"ElfObjectFile", binary([] {
         return compiledGameWith([](auto& b) { put<ElfW(Half)>(b, offsetof(ElfW(Ehdr), e_type), ET_REL); });
     }),
     accessError},
    {"ElfWithMissingLoader", binary([] {
         return compiledGameWith([](auto& b) { b.at(loaderPathOffset(b) + 1) = 'X'; });  // "/Xib64/ld-..."
     }),
     accessError},
    {"GoodScript", script(recordingGame), nullptr},
    {"GoodScriptWithAnArgument", script("#!/bin/sh -e\necho started > record.txt\n"), nullptr},
    {"GoodElf", [](HandOff& test, const std::string&) { test.copyCompiledGame(); }, nullptr},
};

}  // namespace

class HandOffCheck : public HandOff, public ::testing::WithParamInterface<GameFile> {};

// The check refuses, before anything shuts down, what exec could not start: such a game, exec'd
// without the check, fails with the run-time error after the shut-down.
TEST_P(HandOffCheck, RefusesBeforeShutDownWhatExecCouldNotStart) {
    const GameFile& c = GetParam();
    ASSERT_GT(loaderPathOffset(compiledGame()), 0u) << "the compiled game names no program loader";
    c.make(*this, dir.path().string());
    if (HasFatalFailure()) return;
    if (c.refusal != nullptr) {
        {
            const CurrentDirectory inside(dir.path());
            EXPECT_ERROR_STOP(checkGameProgram(), c.refusal);
        }
        if (c.execFailsToo) {
            EXPECT_EQ(execInChild({}), 255) << "exec started a game the check refuses";
            EXPECT_FALSE(std::filesystem::exists(dir / "record.txt"));
        }
    } else {
        EXPECT_EQ(handOffInChild({}), 0);
        EXPECT_TRUE(std::filesystem::exists(dir / "record.txt")) << "the game did not run";
    }
}

INSTANTIATE_TEST_SUITE_P(Games, HandOffCheck, ::testing::ValuesIn(gameFiles),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(HandOff, AFailedExecWritesTheRunTimeErrorAndEnds255) {
    // Passes the check, which looks one level deep only: the interpreter exists and may be run,
    // but is itself no program.
    writeGame("shell", "just some text\n");
    writeGame("ruk", "#!" + dir.path().string() + "/shell\n");
    EXPECT_EQ(handOffInChild({}), 255);
    const auto report = dir.read("stdout.txt");
    EXPECT_EQ(std::string(report.begin(), report.end()),
              "\r\nrun-time error R6006\r\n- bad format on exec\r\n");
}

// The kernel refuses the exec before it replaces the intro: the run-time error of its reason.
// An argument longer than one may be gives E2BIG. Linux reports a lack of memory for the new
// program's arguments as E2BIG too, and ENOMEM only when the kernel itself is short of memory,
// so a filter of the system calls makes the exec fail with ENOMEM.
void refuseExecForWantOfMemory() {
    constexpr std::uint16_t load = BPF_LD | BPF_W | BPF_ABS;
    constexpr std::uint16_t jumpIfEqual = BPF_JMP | BPF_JEQ | BPF_K;
    constexpr std::uint16_t give = BPF_RET | BPF_K;
    sock_filter filter[] = {
        {load, 0, 0, static_cast<std::uint32_t>(offsetof(seccomp_data, nr))},
        {jumpIfEqual, 0, 1, static_cast<std::uint32_t>(SYS_execve)},
        {give, 0, 0, SECCOMP_RET_ERRNO | (ENOMEM & SECCOMP_RET_DATA)},
        {give, 0, 0, SECCOMP_RET_ALLOW},
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
        ::_exit(97);
}

struct ExecRefusal {
    const char* name;
    std::vector<std::string> arguments;
    void (*beforeExec)();
    const char* report;
};
void PrintTo(const ExecRefusal& c, std::ostream* out) { *out << c.name; }

class HandOffRefused : public HandOff, public ::testing::WithParamInterface<ExecRefusal> {};

TEST_P(HandOffRefused, WritesTheRunTimeErrorOfTheReasonAndEnds255) {
    writeGame("ruk", recordingGame);
    const ExecRefusal& c = GetParam();
    EXPECT_EQ(
        inChild(c.arguments, true, c.beforeExec != nullptr ? std::function<void()>(c.beforeExec) : nullptr),
        255);
    const auto report = dir.read("stdout.txt");
    EXPECT_EQ(std::string(report.begin(), report.end()), c.report);
    EXPECT_FALSE(std::filesystem::exists(dir / "record.txt")) << "the game ran";
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, HandOffRefused,
    ::testing::Values(ExecRefusal{"ArgumentTooLong",
                                  {std::string(256 * 1024, 'a')},
                                  nullptr,
                                  "\r\nrun-time error R6007\r\n- bad environment on exec\r\n"},
                      ExecRefusal{"NoMemoryForTheGame",
                                  {"-fast"},
                                  &refuseExecForWantOfMemory,
                                  "\r\nrun-time error R6005\r\n- not enough memory on exec\r\n"}),
    [](const auto& test) { return std::string(test.param.name); });
