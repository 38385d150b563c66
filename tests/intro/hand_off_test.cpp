/*
 * Tests the hand-off from the intro to the game: checkGameProgram, which judges the file
 * beforehand, and execGameProgram, which replaces the process with it. The fixture puts a game
 * named ruk into a temporary folder and does the hand-off in a forked child, whose exit status and
 * output files tell how it went. A table of game files then holds the check against the kernel's
 * own exec of the same file. Further tests change the game after the check, or make the kernel
 * refuse the exec, and compare the run-time error that is written.
 */
#include "intro/hand_off.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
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

#include "support/child_process.h"
#include "support/error_matchers.h"
#include "support/kernel_exec.h"
#include "support/temporary_directory.h"

namespace {

// A game program that records its argv[0], its arguments (one per line) and its environment. As
// a "#!" script it sees as $0 the path exec was given, not argv[0]; RECORDING_GAME, compiled, sees
// argv[0].
const std::string recordingGame =
    "#!/bin/sh\n"
    "{ echo \"argv0=$0\"; for a in \"$@\"; do echo \"arg=[$a]\"; done; echo \"env=$ZARIZUDA_TEST_MARK\"; } > "
    "record.txt\n";

// The hand-off happens in a child because an exec that succeeds replaces the calling process,
// which here would be the test program itself.
class HandOff : public ::testing::Test {
public:
    // Public, like the helpers, because the makers of the game table are free functions that work
    // on the fixture from outside.
    TemporaryDirectory dir;

    // The mode is set by chmod after the write, so the umask takes nothing away from it.
    void writeGame(const std::string& name, const std::string& text, mode_t mode = 0755) {
        dir.write(name, text);
        ASSERT_EQ(::chmod((dir / name).c_str(), mode), 0);
    }
    void copyCompiledGame() {
        // A script may already stand at ruk: the argument test goes through both kinds of game in
        // one folder.
        std::filesystem::copy_file(RECORDING_GAME, dir / "ruk",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(::chmod((dir / "ruk").c_str(), 0755), 0);
    }

    // Runs the hand-off in a child inside the directory; returns its exit status.
    int handOffInChild(const std::vector<std::string>& arguments) { return inChild(arguments, true); }
    // The same without the check first.
    int execInChild(const std::vector<std::string>& arguments) { return inChild(arguments, false); }

    // The exit status tells where the child stopped: 99 when it could not enter the folder, 98
    // when the check refused the game, 97 when the system call filter could not be set, otherwise
    // what execGameProgram returned or, once the exec succeeded, the game's own status.
    int inChild(const std::vector<std::string>& arguments, bool checkFirst,
                const std::function<void()>& beforeExec = {}) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(dir.path().c_str()) != 0) ::_exit(99);
            // Relative names, opened after the chdir, so both files land in the test's folder,
            // where dir.read finds them.
            const int report = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int cause = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(report, STDOUT_FILENO);
            ::dup2(cause, STDERR_FILENO);
            ::setenv("ZARIZUDA_TEST_MARK", "kept", 1);
            try {
                if (checkFirst) checkGameProgram();
            } catch (const ErrorStop&) {
                ::_exit(98);
            }
            // Runs in the child between the check and the exec, inside the game's folder. What it
            // changes in the process itself does not reach the test program.
            if (beforeExec) beforeExec();
            ::_exit(execGameProgram(arguments));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // No exit status is negative, so a child killed by a signal cannot pass for one that
        // exited.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Gives an empty text when there is no record, that is, when no game has written one.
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
        // Without this the second round could pass on the record left by the first.
        std::filesystem::remove(dir / "record.txt");
        if (game.compiled) {
            copyCompiledGame();
        } else {
            writeGame("ruk", recordingGame);
        }
        // The argument with a blank and the empty one show that arguments are neither split nor
        // dropped: they must come back as [two words] and [].
        EXPECT_EQ(handOffInChild({"-level", "two words", "", "last"}), 0);
        EXPECT_EQ(record(), std::string("argv0=") + game.argv0 +
                                "\narg=[-level]\narg=[two words]\narg=[]\narg=[last]\nenv=kept\n");
    }
}

TEST_F(HandOff, AGameOnlyOnThePathIsNeverRun) {
    TemporaryDirectory elsewhere;
    elsewhere.write("ruk", recordingGame);
    ASSERT_EQ(::chmod((elsewhere / "ruk").c_str(), 0755), 0);
    // Copied into a string, because the setenv below may invalidate the pointer getenv returned.
    const std::string oldPath = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (elsewhere.path().string() + ":" + oldPath).c_str(), 1);
    // The child inherits the changed PATH, with the other folder first, so a search along it would
    // find that game. PATH is put back before the expectations.
    const int status = handOffInChild({});
    ::setenv("PATH", oldPath.c_str(), 1);
    // 98 means the check itself refused: it found no game in the working directory and did not
    // look along PATH.
    EXPECT_EQ(status, 98);
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "record.txt"));
}

// ---- The check before shut-down, against what exec then does --------------------------------

namespace {

std::vector<std::uint8_t> compiledGame() {
    std::ifstream in(RECORDING_GAME, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Field sets how many bytes are written, so callers name it. ET_REL is a plain int: written as
// such at e_type, a field of two bytes, it would also overwrite e_machine behind it.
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

// Copied out with memcpy, because a byte vector's data may not be read through a pointer to a
// struct.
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
        // Entry i starts at e_phoff + i * e_phentsize. With a table at 64 and entries of 56 bytes,
        // entry 2 starts at 176.
        std::memcpy(&entry, bytes.data() + header.e_phoff + i * header.e_phentsize, sizeof entry);
        if (entry.p_type == PT_INTERP) return entry.p_offset;
    }
    // 0 can stand for "none" because the ELF header itself lies at the start of the file.
    return 0;
}

// Our compiled game's ELF header as a program of the other byte order has it: every field of
// more than one byte reversed, and the identification saying so.
std::vector<std::uint8_t> inTheOtherByteOrder(std::vector<std::uint8_t> bytes) {
    // Works on the vector taken by value, so the caller's bytes keep their order.
    const auto reverse = [&](std::size_t offset, std::size_t size) {
        std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
    };
#define ZARIZUDA_REVERSE(field) reverse(offsetof(ElfW(Ehdr), field), sizeof(ElfW(Ehdr)::field))
    // Each header field wider than a byte is turned round here. An e_machine of 62 (0x003E,
    // x86-64) then reads as 0x3E00 in our own order, a number that names another machine.
    ZARIZUDA_REVERSE(e_type);
    ZARIZUDA_REVERSE(e_machine);
    ZARIZUDA_REVERSE(e_version);
    ZARIZUDA_REVERSE(e_entry);
    ZARIZUDA_REVERSE(e_phoff);
    ZARIZUDA_REVERSE(e_shoff);
    ZARIZUDA_REVERSE(e_flags);
    ZARIZUDA_REVERSE(e_ehsize);
    ZARIZUDA_REVERSE(e_phentsize);
    ZARIZUDA_REVERSE(e_phnum);
    ZARIZUDA_REVERSE(e_shentsize);
    ZARIZUDA_REVERSE(e_shnum);
    ZARIZUDA_REVERSE(e_shstrndx);
#undef ZARIZUDA_REVERSE
    // The identification is made of single bytes, so nothing in it is reversed and only its byte
    // order mark changes. The program headers and the code stay as they were.
    bytes[EI_DATA] = bytes[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
    return bytes;
}

// A static 32-bit x86 program, made by hand: one loaded segment whose code ends the program with
// status 7 (mov eax, 1; mov ebx, 7; int 0x80). With `loader`, it names that program loader too.
std::vector<std::uint8_t> narrowX86Program(const std::string& loader = "") {
    const std::vector<std::uint8_t> code{0xb8, 1, 0, 0, 0, 0xbb, 7, 0, 0, 0, 0xcd, 0x80};
    constexpr std::uint32_t base = 0x08048000;
    // The second entry is there only to name the loader.
    const std::uint16_t entries = loader.empty() ? 1 : 2;
    const std::size_t tableEnd = sizeof(Elf32_Ehdr) + entries * sizeof(Elf32_Phdr);
    // The file is the header, the entries, the code and then the loader's path with its closing
    // zero byte. Without a loader that is 52 + 32 + 12 = 96 bytes, with the code at 84. With one,
    // the code moves to 116 and the path starts at 128.
    std::vector<std::uint8_t> bytes(tableEnd + code.size() + (loader.empty() ? 0 : loader.size() + 1));
    Elf32_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS32;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_EXEC;
    header.e_machine = EM_386;
    header.e_version = EV_CURRENT;
    // The segment maps the file from offset 0 to base, so an address is base plus the offset in
    // the file: 0x08048000 + 84 = 0x08048054 without a loader.
    header.e_entry = base + static_cast<std::uint32_t>(tableEnd);
    header.e_phoff = sizeof(Elf32_Ehdr);
    header.e_ehsize = sizeof(Elf32_Ehdr);
    header.e_phentsize = sizeof(Elf32_Phdr);
    header.e_phnum = entries;
    std::memcpy(bytes.data(), &header, sizeof header);
    Elf32_Phdr segment{};
    segment.p_type = PT_LOAD;
    segment.p_vaddr = segment.p_paddr = base;
    // The one segment covers the whole file, headers included, which is what makes the entry
    // address above hold.
    segment.p_filesz = segment.p_memsz = static_cast<std::uint32_t>(bytes.size());
    segment.p_flags = PF_R | PF_X;
    // Offset and address must agree modulo the alignment: 0 and 0x08048000 both leave 0 for
    // 0x1000.
    segment.p_align = 0x1000;
    std::memcpy(bytes.data() + sizeof header, &segment, sizeof segment);
    std::copy(code.begin(), code.end(), bytes.begin() + static_cast<std::ptrdiff_t>(tableEnd));
    if (!loader.empty()) {
        Elf32_Phdr interpreter{};
        interpreter.p_type = PT_INTERP;
        interpreter.p_offset = static_cast<std::uint32_t>(tableEnd + code.size());
        // Counts the closing zero byte too: the kernel refuses a loader path that does not end
        // with one. The byte is already there, as the vector starts out filled with zeros.
        interpreter.p_filesz = static_cast<std::uint32_t>(loader.size() + 1);
        std::memcpy(bytes.data() + sizeof header + sizeof segment, &interpreter, sizeof interpreter);
        std::copy(loader.begin(), loader.end(), bytes.begin() + interpreter.p_offset);
    }
    return bytes;
}

// What the kernel's exec does with the file decides what the check must do: start what it
// starts, and refuse the rest with the message and with a cause whose words say why.
struct GameFile {
    const char* name;
    // Puts the game into the folder (the folder's path is given for "#!" lines that name a file in it).
    std::function<void(HandOff&, const std::string& folder)> make;
    // Null in the rows for files the kernel is expected to start.
    const char* message;  // the error stop's message where the kernel refuses it
    // Words looked for anywhere in the cause's problem text, not the whole of it.
    const char* causeSays;
    // Words that must not appear, for a file that could be given the wrong reason: a header in the
    // other byte order is not to be called one for another machine.
    const char* causeNeverSays = nullptr;
};

// GoogleTest finds this through the argument's type and prints the name instead of the bytes of
// the struct.
void PrintTo(const GameFile& c, std::ostream* out) { *out << c.name; }

// The makers capture by value because they sit in a static table and run long after this call has
// returned.
auto script(std::string text, mode_t mode = 0755) {
    return [text, mode](HandOff& test, const std::string&) { test.writeGame("ruk", text, mode); };
}
// A "#!" line needs the interpreter's full path, and the folder is known only when the test runs.
auto scriptRunBy(const std::string& interpreter) {
    return [interpreter](HandOff& test, const std::string& folder) {
        test.writeGame("ruk", "#!" + folder + "/" + interpreter + "\n");
    };
}
// "ruk" run by "s1", run by "s2" ... run by "s<count>", which is run by `last`.
auto scriptChain(int count, const std::string& last) {
    // Writes count + 1 scripts. With count 2, ruk names s1, s1 names s2 and s2 names `last`. So a
    // count of 4 gives the five scripts the kernel still follows, and 5 gives the sixth it
    // refuses.
    return [count, last](HandOff& test, const std::string& folder) {
        std::string name = "ruk";
        for (int i = 1; i <= count; ++i) {
            const std::string next = "s" + std::to_string(i);
            test.writeGame(name, "#!" + folder + "/" + next + "\n");
            name = next;
        }
        test.writeGame(name, "#!" + last + "\n");
    };
}
// Takes a function rather than the bytes, so the compiled game is read when the test runs and not
// while the static table is set up.
auto binary(std::function<std::vector<std::uint8_t>()> bytes) {
    return [bytes](HandOff& test, const std::string&) {
        test.dir.write("ruk", bytes());
        ASSERT_EQ(::chmod((test.dir / "ruk").c_str(), 0755), 0);
    };
}

constexpr const char* accessError = "Path/File access error";

// The rows with long "#!" lines turn on the kernel reading only the start of a file. A path of 300
// letters is cut off and refused, while after a complete path a cut or unseen argument does not
// stop the start. Rows with a null message are files that start.
const GameFile gameFiles[] = {
    {"Missing", [](HandOff&, const std::string&) {}, "File not found", "no such file"},
    {"Directory",
     [](HandOff& test, const std::string&) { ASSERT_EQ(::mkdir((test.dir / "ruk").c_str(), 0755), 0); },
     accessError, "folder"},
    {"NotExecutable", script(recordingGame, 0644), accessError, "is not executable"},
    {"Empty", script(""), accessError, "is empty"},
    {"TextWithoutHeader", script("echo started > record.txt\n"), accessError, "unknown format"},
    {"NoInterpreterNamed", script("#!\necho started > record.txt\n"), accessError, "names no interpreter"},
    {"InterpreterNameCutOff", script("#!/" + std::string(300, 'a') + "\n"), accessError, "#! line"},
    {"MissingInterpreter", script("#!/nonexistent/interpreter\n"), accessError, "does not exist"},
    {"InterpreterIsADirectory",
     [](HandOff& test, const std::string& folder) {
         ASSERT_EQ(::mkdir((test.dir / "shell").c_str(), 0755), 0);
         scriptRunBy("shell")(test, folder);
     },
     accessError, "which is not a file"},
    {"InterpreterNotExecutable",
     [](HandOff& test, const std::string& folder) {
         // The content would do for an interpreter, so the mode alone is the reason for the
         // refusal. Even root needs one execute bit to start a file.
         test.writeGame("shell", "#!/bin/sh\n", 0644);
         scriptRunBy("shell")(test, folder);
     },
     accessError, "which is not executable"},
    {"InterpreterIsText",
     [](HandOff& test, const std::string& folder) {
         // Executable by the default mode, so the refusal comes from the content and not from the
         // rights.
         test.writeGame("shell", "just some text\n");
         scriptRunBy("shell")(test, folder);
     },
     accessError, "unknown format"},
    {"InterpreterRunByAMissingInterpreter", scriptChain(1, "/nonexistent/interpreter"), accessError,
     "/nonexistent/interpreter, which does not exist"},
    {"InterpreterRunByAShell", scriptChain(1, "/bin/sh"), nullptr, nullptr},
    {"FiveScriptsDeep", scriptChain(4, "/bin/sh"), nullptr, nullptr},
    {"SixScriptsDeep", scriptChain(5, "/bin/sh"), accessError, "script"},
    {"LongArgumentsAfterTheInterpreter", script("#!/bin/sh -e" + std::string(300, 'x') + "\n"), nullptr,
     nullptr},
    {"SpacesBeforeTheArgument", script("#!/bin/sh" + std::string(250, ' ') + "-e\n"), nullptr, nullptr},
    {"ElfOfAnotherMachine", binary([] {
         return compiledGameWith([](auto& b) {
             const auto ours = headerOf(b).e_machine;
             // Picks a machine that is surely not ours: x86-64 when the test runs on AArch64,
             // AArch64 everywhere else.
             put<ElfW(Half)>(b, offsetof(ElfW(Ehdr), e_machine), ours == EM_AARCH64 ? EM_X86_64 : EM_AARCH64);
         });
     }),
     accessError, "made for another machine"},
    // The kernel goes by the machine number: a mark of the other class or byte order alone stops
    // nothing.
    {"ElfMarkedAsTheOtherClass", binary([] {
         return compiledGameWith(
             [](auto& b) { b[EI_CLASS] = b[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64; });
     }),
     nullptr, nullptr},
    {"ElfMarkedAsTheOtherByteOrder", binary([] {
         return compiledGameWith(
             [](auto& b) { b[EI_DATA] = b[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB; });
     }),
     nullptr, nullptr},
    {"ElfOfTheOtherByteOrder", binary([] { return inTheOtherByteOrder(compiledGame()); }), accessError,
     "other byte order", "another machine"},
    {"ElfObjectFile", binary([] {
         return compiledGameWith([](auto& b) { put<ElfW(Half)>(b, offsetof(ElfW(Ehdr), e_type), ET_REL); });
     }),
     accessError, "not a program"},
    {"ElfWithMissingLoader", binary([] {
         // One byte changed in place keeps the path's length, so the sizes and offsets in the
         // headers still fit.
         return compiledGameWith([](auto& b) { b.at(loaderPathOffset(b) + 1) = 'X'; });  // "/Xib64/ld-..."
     }),
     accessError, "which does not exist"},
    {"Static32BitX86Program", binary([] { return narrowX86Program(); }), accessError, "machine"},
    {"Dynamic32BitX86ProgramWithoutItsLoader",
     binary([] { return narrowX86Program("/nonexistent/ld-linux.so.2"); }), accessError,
     "names the program loader /nonexistent/ld-linux.so.2, which does not exist"},
    {"GoodScript", script(recordingGame), nullptr, nullptr},
    {"GoodScriptWithAnArgument", script("#!/bin/sh -e\necho started > record.txt\n"), nullptr, nullptr},
    {"GoodElf", [](HandOff& test, const std::string&) { test.copyCompiledGame(); }, nullptr, nullptr},
};

}  // namespace

class HandOffCheck : public HandOff, public ::testing::WithParamInterface<GameFile> {};

TEST_P(HandOffCheck, AgreesWithTheKernelsExec) {
    const GameFile& c = GetParam();
    // With offset 0 the change for the missing loader would hit byte 1 of the file, in the ELF
    // magic, and test something else.
    ASSERT_GT(loaderPathOffset(compiledGame()), 0u) << "the compiled game names no program loader";
    c.make(*this, dir.path().string());
    // An ASSERT inside a maker only leaves the maker, so the test has to stop here by itself.
    if (HasFatalFailure()) return;
    const auto refusal = kernelRefusal(dir.path(), "./ruk");
    std::filesystem::remove(dir / "record.txt");
    const CurrentDirectory inside(dir.path());
    // The kernel's answer, not the table, chooses what is expected. Where the kernel runs 32-bit
    // x86 programs, the static one must pass the check, and its message counts only where it is
    // refused.
    if (!refusal) {
        EXPECT_NO_THROW(checkGameProgram()) << "the kernel starts it, the check refuses it";
        return;
    }
    // A row without a message promises a start. If the kernel refuses it after all, the test ends
    // here, before the null is compared.
    ASSERT_NE(c.message, nullptr) << "the kernel refuses it: " << std::strerror(*refusal);
    try {
        checkGameProgram();
        ADD_FAILURE() << "the kernel refuses it (" << std::strerror(*refusal) << "), the check passes it";
    } catch (const ErrorStop& stop) {
        EXPECT_EQ(stop.message(), c.message);
        ASSERT_TRUE(stop.cause());
        EXPECT_EQ(stop.cause()->file, "./ruk");
        EXPECT_NE(stop.cause()->problem.find(c.causeSays), std::string::npos) << stop.cause()->problem;
        if (c.causeNeverSays != nullptr) {
            EXPECT_EQ(stop.cause()->problem.find(c.causeNeverSays), std::string::npos)
                << stop.cause()->problem;
        }
    }
}

// The names become parts of test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Games, HandOffCheck, ::testing::ValuesIn(gameFiles),
                         [](const auto& test) { return std::string(test.param.name); });

// A game changed between the check and the exec: the run-time error, and a cause line that says
// what the game is now.
struct LateChange {
    const char* name;
    // Runs in the child after the chdir, so the changes can name the game simply "ruk".
    void (*change)();
    const char* causeSays;
};
void PrintTo(const LateChange& c, std::ostream* out) { *out << c.name; }

const LateChange lateChanges[] = {
    {"ReplacedByAFolder", [] { std::filesystem::remove("ruk"), std::filesystem::create_directory("ruk"); },
     "is a folder"},
    {"ReplacedByANamedPipe", [] { std::filesystem::remove("ruk"), ::mkfifo("ruk", 0755); }, "named pipe"},
    {"MadeNotExecutable", [] { ::chmod("ruk", 0644); }, "is not executable"},
    {"Emptied", [] { ::truncate("ruk", 0); }, "is empty"},
    {"Removed", [] { std::filesystem::remove("ruk"); }, "no such file"},
};

class HandOffAfterALateChange : public HandOff, public ::testing::WithParamInterface<LateChange> {};

TEST_P(HandOffAfterALateChange, WritesTheRunTimeErrorWithACauseLine) {
    writeGame("ruk", recordingGame);
    // The recording script is a good game and passes the check. 255 instead of 98 shows that the
    // failure came at the exec, after the change.
    EXPECT_EQ(inChild({}, true, GetParam().change), 255);
    const auto report = dir.read("stdout.txt");
    EXPECT_EQ(std::string(report.begin(), report.end()),
              "\r\nrun-time error R6006\r\n- bad format on exec\r\n");
    const auto errors = dir.read("stderr.txt");
    const std::string line(errors.begin(), errors.end());
    EXPECT_TRUE(line.starts_with("zarizuda: ruk: ")) << line;
    EXPECT_NE(line.find(GetParam().causeSays), std::string::npos) << line;
    // The record is the game's first act, so no record means that no part of it ran.
    EXPECT_FALSE(std::filesystem::exists(dir / "record.txt")) << "the game ran";
}

INSTANTIATE_TEST_SUITE_P(Changes, HandOffAfterALateChange, ::testing::ValuesIn(lateChanges),
                         [](const auto& test) { return std::string(test.param.name); });

// Mode 711: the kernel starts a program this user may run and not read, so the check passes it.
TEST_F(HandOff, AGameThatMayBeRunButNotReadIsTheKernelsToJudge) {
    copyCompiledGame();
    // The user who runs the game below gets the last digit: 1, execute without read.
    ASSERT_EQ(::chmod((dir / "ruk").c_str(), 0711), 0);
    // The other user also has to pass through the folder to reach the game.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const auto folder = dir.path();
    // Root may read a file whatever its mode, so the comparison needs a process without those
    // rights. Its status is 0 when kernel and check agree on a start, 1 when only the check
    // refuses, and 2 when the kernel does.
    const int status = exitStatusWithoutRootsRights([&] {
        const bool kernelStarts = !kernelRefusal(folder, "./ruk");
        bool checkPasses = true;
        try {
            // Given by its full path, since this code does not change into the folder.
            checkGameProgram((folder / "ruk").string());
        } catch (const ErrorStop&) {
            checkPasses = false;
        }
        return kernelStarts ? (checkPasses ? 0 : 1) : 2;
    });
    ASSERT_NE(status, 3) << "no unprivileged user to run as";
    ASSERT_NE(status, 2) << "the kernel did not start the program";
    EXPECT_EQ(status, 0) << "the kernel starts it, the check refuses it";
}

TEST_F(HandOff, APlainFileWhereAFolderShouldBeIsNotAMissingFile) {
    dir.write("plain", "not a folder\n");
    const CurrentDirectory inside(dir.path());
    // Makes sure that the case is the intended one: a missing file would give ENOENT instead.
    ASSERT_EQ(kernelRefusal(dir.path(), "plain/ruk"), ENOTDIR);
    try {
        checkGameProgram("plain/ruk");
        ADD_FAILURE() << "the check passed a path through a plain file";
    } catch (const ErrorStop& stop) {
        ASSERT_TRUE(stop.cause());
        EXPECT_EQ(stop.cause()->problem.find("no such file"), std::string::npos) << stop.cause()->problem;
        EXPECT_NE(stop.cause()->problem.find("not a folder"), std::string::npos) << stop.cause()->problem;
    }
}

TEST_F(HandOff, AFailedExecWritesTheRunTimeErrorAndEnds255) {
    // Exec'd without the check: the interpreter exists and may be run, but is itself no program.
    writeGame("shell", "just some text\n");
    // The check would refuse this game, as the InterpreterIsText row expects, so only execInChild
    // gets as far as the exec.
    writeGame("ruk", "#!" + dir.path().string() + "/shell\n");
    EXPECT_EQ(execInChild({}), 255);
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
    // The first line loads the system call's number. If it is execve, the jump skips nothing and
    // the next line returns ENOMEM; any other number skips that line and is allowed, so the child
    // can still write its report.
    sock_filter filter[] = {
        {load, 0, 0, static_cast<std::uint32_t>(offsetof(seccomp_data, nr))},
        {jumpIfEqual, 0, 1, static_cast<std::uint32_t>(SYS_execve)},
        {give, 0, 0, SECCOMP_RET_ERRNO | (ENOMEM & SECCOMP_RET_DATA)},
        {give, 0, 0, SECCOMP_RET_ALLOW},
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // A process without privileges may install a filter only after giving up new ones. The filter
    // cannot be taken off again, which is why this runs in the child.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
        ::_exit(97);
}

struct ExecRefusal {
    const char* name;
    std::vector<std::string> arguments;
    // Null where the arguments alone make the kernel refuse.
    void (*beforeExec)();
    const char* report;
};
void PrintTo(const ExecRefusal& c, std::ostream* out) { *out << c.name; }

class HandOffRefused : public HandOff, public ::testing::WithParamInterface<ExecRefusal> {};

TEST_P(HandOffRefused, WritesTheRunTimeErrorOfTheReasonAndEnds255) {
    writeGame("ruk", recordingGame);
    const ExecRefusal& c = GetParam();
    // No action becomes an empty function, which inChild tests for before calling it.
    EXPECT_EQ(
        inChild(c.arguments, true, c.beforeExec != nullptr ? std::function<void()>(c.beforeExec) : nullptr),
        255);
    const auto report = dir.read("stdout.txt");
    EXPECT_EQ(std::string(report.begin(), report.end()), c.report);
    EXPECT_FALSE(std::filesystem::exists(dir / "record.txt")) << "the game ran";
}

// 256 * 1024 is 262144 bytes, twice the 131072 that Linux allows a single argument with pages of 4
// KiB, so the exec fails with E2BIG. The second case has an ordinary argument and depends on the
// filter for its ENOMEM.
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
