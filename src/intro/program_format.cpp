/*
 * Judges from the first bytes of a file whether the kernel could start it, and puts a refusal into
 * words for the player. A head goes either to scriptInterpreter, which yields a name, or to
 * elfForThisMachine, which yields the place of the program header table; entries read from that
 * table then go to loaderNameOf with the table's narrow flag. The functions that return a
 * StopCause pair a problem with advice, and they rely on the caller having already found the fault
 * they describe. Nothing is kept between calls.
 */
#include "intro/program_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include "numeric/file_causes.h"

namespace {

// This program's e_machine, as the compiler targets it.
#if defined(__x86_64__)
constexpr std::uint16_t thisMachine = EM_X86_64;
#elif defined(__i386__)
constexpr std::uint16_t thisMachine = EM_386;
#elif defined(__aarch64__)
constexpr std::uint16_t thisMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr std::uint16_t thisMachine = EM_ARM;
#elif defined(__riscv)
constexpr std::uint16_t thisMachine = EM_RISCV;
#elif defined(__powerpc64__) || defined(__powerpc__)
constexpr std::uint16_t thisMachine = sizeof(void*) == 8 ? EM_PPC64 : EM_PPC;
#elif defined(__s390x__)
constexpr std::uint16_t thisMachine = EM_S390;
#elif defined(__mips__)
constexpr std::uint16_t thisMachine = EM_MIPS;
#elif defined(__EMSCRIPTEN__)
constexpr std::uint16_t thisMachine = EM_NONE;  // a web page starts no program: no ELF is for it
#else
#error "the ELF machine number of this target is not known here"
#endif

constexpr unsigned char thisClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char thisByteOrder =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

// The 32-bit programs a 64-bit kernel of this machine runs beside its own (IA32 emulation, the
// AArch32 compatibility layer): the kernel reads their headers in the 32-bit layout.
constexpr bool runsNarrowPrograms = sizeof(void*) == 8;
bool narrowMachine(std::uint16_t machine) {
#if defined(__x86_64__)
    return machine == EM_386 || machine == 6;  // 6: the i486 number, which the kernel takes as well
#elif defined(__aarch64__)
    return machine == EM_ARM;
#else
    static_cast<void>(machine);
    // On other 64-bit machines runsNarrowPrograms is still true, so this answer is what keeps
    // 32-bit programs out there.
    return false;
#endif
}

// The kernel refuses a table of program headers larger than this.
constexpr std::size_t largestHeaderTable = 65536;

bool blank(std::uint8_t c) { return c == ' ' || c == '\t'; }
bool ends(std::uint8_t c) { return blank(c) || c == '\0'; }

template <typename Header>
Header copiedFrom(std::span<const std::uint8_t> bytes) {
    // Copied rather than cast, since the bytes need not be aligned for the struct. The caller must
    // have checked that at least sizeof(Header) bytes are there.
    Header header;
    std::memcpy(&header, bytes.data(), sizeof header);
    return header;
}

// e_machine, which sits at the same place in both layouts and which the kernel reads in its own
// byte order, whatever the identification bytes say.
std::uint16_t machineOf(std::span<const std::uint8_t> head) {
    std::uint16_t machine = 0;
    // Reads bytes 18 and 19, so the head must be at least 20 long; both callers first ask for a
    // whole Elf32_Ehdr. A big-endian EM_S390 (22, bytes 00 16) comes out as 0x1600, 5632, on a
    // little-endian machine and so matches nothing.
    std::memcpy(&machine, head.data() + offsetof(Elf32_Ehdr, e_machine), sizeof machine);
    return machine;
}

template <typename Ehdr, typename Phdr>
std::optional<ProgramHeaderTable> tableOf(std::span<const std::uint8_t> head, bool narrow) {
    // elfForThisMachine has only made sure of the 52 bytes of the 32-bit header; the 64-bit one
    // takes 64.
    if (head.size() < sizeof(Ehdr)) return std::nullopt;
    const auto header = copiedFrom<Ehdr>(head);
    if (header.e_type != ET_EXEC && header.e_type != ET_DYN) return std::nullopt;
    // With the 56-byte entries of the 64-bit layout, 1170 entries (65520 bytes) pass and 1171
    // (65576) do not.
    if (header.e_phentsize != sizeof(Phdr) || header.e_phnum == 0 ||
        std::size_t{header.e_phnum} * header.e_phentsize > largestHeaderTable)
        return std::nullopt;
    // The offset is handed on as the header states it, so the caller must expect that a read there
    // can come up short.
    return ProgramHeaderTable{header.e_phoff, header.e_phentsize, header.e_phnum, narrow};
}

template <typename Phdr>
std::optional<LoaderName> loaderIn(std::span<const std::uint8_t> entry) {
    if (entry.size() < sizeof(Phdr)) return std::nullopt;
    const auto programHeader = copiedFrom<Phdr>(entry);
    if (programHeader.p_type != PT_INTERP) return std::nullopt;
    // The size counts the NUL that ends the path, which loaderCause takes off again.
    return LoaderName{programHeader.p_offset, static_cast<std::size_t>(programHeader.p_filesz)};
}

}  // namespace

// The kernel's reading of the line: its end within the head, or else an interpreter's name that
// ends within it (the arguments after it may be cut); the name runs from the first non-blank to
// the next blank or NUL. A head shorter than the kernel's is padded with NULs, as the kernel's is.
std::optional<std::string> scriptInterpreter(std::span<const std::uint8_t> given) {
    if (given.size() < 2 || given[0] != '#' || given[1] != '!') return std::nullopt;
    std::array<std::uint8_t, programHeadBytes> head{};
    std::copy_n(given.begin(), std::min(given.size(), head.size()), head.begin());
    const auto last = head.end() - 1;  // the kernel's string end: never part of the line
    // A newline counts only before the first NUL; when there is none, the search below returns nul
    // itself.
    const auto nul = std::find(head.begin(), head.end(), std::uint8_t{'\0'});
    auto lineEnd = std::find(head.begin(), nul, std::uint8_t{'\n'});
    // Without a newline the name must still be ended by a blank or NUL inside the head, or it may
    // be cut off. "#!/bin/sh" as a whole file passes, because the padding NUL at index 9 ends it;
    // 254 other characters after "#!" do not.
    if (lineEnd == nul) {
        const auto first = std::find_if_not(head.begin() + 2, head.end(), blank);
        if (first == head.end() || std::find_if(first, head.end(), ends) == head.end()) return std::nullopt;
        lineEnd = last;
    }
    while (lineEnd > head.begin() + 2 && blank(*(lineEnd - 1))) --lineEnd;
    // "#! /bin/sh -e" gives first at 3 and nameEnd at 10, so the result is "/bin/sh" and the
    // argument is dropped.
    const auto first = std::find_if_not(head.begin() + 2, lineEnd, blank);
    const auto nameEnd = std::find_if(first, lineEnd, ends);
    // A line of blanks only has been trimmed back to the "#!", and a NUL straight after "#!" ends
    // the name at once; both arrive here with an empty name.
    if (first == nameEnd) return std::nullopt;
    return std::string(first, nameEnd);
}

bool startsAsElf(std::span<const std::uint8_t> head) {
    return head.size() >= SELFMAG && std::memcmp(head.data(), ELFMAG, SELFMAG) == 0;
}

std::optional<ProgramHeaderTable> elfForThisMachine(std::span<const std::uint8_t> head) {
    if (!startsAsElf(head) || head.size() < sizeof(Elf32_Ehdr)) return std::nullopt;
    const std::uint16_t machine = machineOf(head);
    // In a 32-bit build ElfW already means the 32-bit layout, so narrow stays false and
    // loaderNameOf still picks the matching struct.
    if (machine == thisMachine) return tableOf<ElfW(Ehdr), ElfW(Phdr)>(head, false);
    if (runsNarrowPrograms && narrowMachine(machine)) return tableOf<Elf32_Ehdr, Elf32_Phdr>(head, true);
    return std::nullopt;
}

// Expects a head that passed startsAsElf, as formatCause sees to. The tests follow those of
// elfForThisMachine and tableOf, so once the others are ruled out only the table's size or count
// can be at fault.
std::string elfMismatch(std::span<const std::uint8_t> head) {
    if (elfForThisMachine(head)) return "";
    if (head.size() < sizeof(Elf32_Ehdr)) return "is an ELF file cut short inside its header";
    const std::uint16_t machine = machineOf(head);
    if (machine != thisMachine && !(runsNarrowPrograms && narrowMachine(machine))) {
        // Byte order is tried before the machine number, because a number stored in the other
        // order would be reported with its bytes swapped.
        if (head[EI_DATA] != thisByteOrder && head[EI_DATA] != ELFDATANONE)
            return std::string("is a program of the other byte order (") +
                   (head[EI_DATA] == ELFDATA2MSB ? "big" : "little") + "-endian)";
        if (head[EI_CLASS] != thisClass && head[EI_CLASS] != ELFCLASSNONE)
            return head[EI_CLASS] == ELFCLASS32 ? "is a 32-bit program, made for another machine"
                                                : "is a 64-bit program, made for another machine";
        return "is a program made for another machine (ELF machine " + std::to_string(machine) +
               ", this one is " + std::to_string(thisMachine) + ")";
    }
    // e_type lies at the same offset in both layouts, so the 32-bit header serves here even when
    // fewer than 64 bytes are present.
    const auto type = copiedFrom<Elf32_Ehdr>(head).e_type;
    if (type != ET_EXEC && type != ET_DYN)
        return "is an ELF file that is not a program (an object file or a core dump)";
    if (machine == thisMachine && head.size() < sizeof(ElfW(Ehdr)))
        return "is an ELF file cut short inside its header";
    return "is an ELF program whose table of program headers is damaged";
}

std::optional<LoaderName> loaderNameOf(std::span<const std::uint8_t> entry, bool narrow) {
    return narrow ? loaderIn<Elf32_Phdr>(entry) : loaderIn<ElfW(Phdr)>(entry);
}

namespace {

constexpr const char* makeItAProgram = "make it an executable file (ELF or #!)";

}  // namespace

std::string whyNotRunnable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "which does not exist";
    // Tested before access, since a folder usually has its execute bits set and would pass as
    // runnable.
    if (!S_ISREG(info.st_mode)) return "which is not a file";
    if (::access(path.c_str(), X_OK) != 0) return "which is not executable";
    return "";
}

StopCause programOpenCause(const std::string& path, int error) {
    if (error == ENOENT) return {path, "no such file", "put the game program there"};
    return openFailureCause(path, error);
}

StopCause unreadableProgram(const std::string& path) { return {path, "could not be read", ""}; }

StopCause unfitProgram(const std::string& path) {
    // Zeroed so that st_mode is 0, not garbage, when stat fails and the mode is still passed on
    // below.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {path, notAPlainFileProblem(info.st_mode), "put the game program there in its place"};
    return {path, "is not executable", "chmod +x " + path};
}

StopCause interpreterCause(const std::string& path, const std::string& interpreter,
                           const std::string& problem) {
    // A script saved with Windows line ends names its interpreter with a carriage return after it.
    if (interpreter.ends_with('\r'))
        return {path,
                "is a script whose #! line ends in a carriage return (Windows line ends), so it names " +
                    interpreter + ", " + problem,
                "save it with Unix line ends: sed -i 's/\\r$//' " + path};
    return {path, "is a script whose #! line names " + interpreter + ", " + problem,
            "install that interpreter or name one that is there"};
}

StopCause execFailureCause(const std::string& path, int error) {
    if (error == E2BIG)
        return {path, "could not be started: its arguments and environment are more than the kernel takes",
                "pass it fewer or shorter arguments"};
    if (error == ENOMEM) return {path, "could not be started: the kernel had no memory for it", ""};
    return {path, std::string("could not be started (") + std::strerror(error) + ")", ""};
}

// For heads that scriptInterpreter and elfForThisMachine have both refused: a "#!" here is taken
// to name nothing, and elfMismatch would return an empty problem for a fitting program.
StopCause formatCause(const std::string& path, std::span<const std::uint8_t> head) {
    if (head.empty()) return {path, "is empty", makeItAProgram};
    if (head.size() >= 2 && head[0] == '#' && head[1] == '!')
        return {path, "is a script whose #! line names no interpreter", makeItAProgram};
    if (!startsAsElf(head)) return {path, "is of an unknown format", makeItAProgram};
    return {path, elfMismatch(head), "build the game for this machine"};
}

StopCause loaderCause(const std::string& path, std::span<const std::uint8_t> loaderName) {
    // Leaves off the closing NUL, so loaderName must hold at least one byte.
    const std::string loader(loaderName.begin(), loaderName.end() - 1);
    return {path, "names the program loader " + loader + ", " + whyNotRunnable(loader),
            "install what the game needs, or build it for this system"};
}

StopCause damagedProgram(const std::string& path) {
    return {path, "is an ELF program whose table of program headers is damaged", "build the game again"};
}
