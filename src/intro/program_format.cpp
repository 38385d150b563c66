#include "intro/program_format.h"

#include <algorithm>
#include <bit>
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

// The kernel refuses a table of program headers larger than this.
constexpr std::size_t largestHeaderTable = 65536;

bool blank(std::uint8_t c) { return c == ' ' || c == '\t'; }

template <typename Header>
Header copiedFrom(std::span<const std::uint8_t> bytes) {
    Header header;
    std::memcpy(&header, bytes.data(), sizeof header);
    return header;
}

}  // namespace

std::optional<std::string> scriptInterpreter(std::span<const std::uint8_t> head) {
    if (head.size() < 2 || head[0] != '#' || head[1] != '!') return std::nullopt;
    const auto lineEnd = std::find(head.begin() + 2, head.end(), std::uint8_t{'\n'});
    // A line without its end within the head may name an interpreter that is cut off.
    if (lineEnd == head.end() && head.size() >= programHeadBytes) return std::nullopt;
    auto first = std::find_if_not(head.begin() + 2, lineEnd, blank);
    const auto last = std::find_if(first, lineEnd, [](std::uint8_t c) { return blank(c) || c == '\0'; });
    if (first == last) return std::nullopt;
    return std::string(first, last);
}

bool startsAsElf(std::span<const std::uint8_t> head) {
    return head.size() >= SELFMAG && std::memcmp(head.data(), ELFMAG, SELFMAG) == 0;
}

std::optional<ProgramHeaderTable> elfForThisMachine(std::span<const std::uint8_t> head) {
    if (!startsAsElf(head) || head.size() < sizeof(ElfW(Ehdr))) return std::nullopt;
    if (head[EI_CLASS] != thisClass || head[EI_DATA] != thisByteOrder || head[EI_VERSION] != EV_CURRENT)
        return std::nullopt;
    // Class and byte order are ours: the header reads as our own structure.
    const auto header = copiedFrom<ElfW(Ehdr)>(head);
    if (header.e_machine != thisMachine || (header.e_type != ET_EXEC && header.e_type != ET_DYN))
        return std::nullopt;
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
        std::size_t{header.e_phnum} * header.e_phentsize > largestHeaderTable)
        return std::nullopt;
    return ProgramHeaderTable{header.e_phoff, header.e_phentsize, header.e_phnum};
}

std::string elfMismatch(std::span<const std::uint8_t> head) {
    if (elfForThisMachine(head)) return "";
    if (head.size() < sizeof(ElfW(Ehdr))) return "is an ELF file cut short inside its header";
    if (head[EI_CLASS] != thisClass)
        return head[EI_CLASS] == ELFCLASS32 ? "is a 32-bit program, made for another machine"
                                            : "is a program of another word size, made for another machine";
    if (head[EI_DATA] != thisByteOrder)
        return "is a program of the other byte order, made for another machine";
    if (head[EI_VERSION] != EV_CURRENT) return "is an ELF file of an unknown version";
    const auto header = copiedFrom<ElfW(Ehdr)>(head);
    if (header.e_machine != thisMachine)
        return "is a program made for another machine (ELF machine " + std::to_string(header.e_machine) +
               ", this one is " + std::to_string(thisMachine) + ")";
    if (header.e_type != ET_EXEC && header.e_type != ET_DYN)
        return "is an ELF file that is not a program (an object file or a core dump)";
    return "is an ELF program whose table of program headers is damaged";
}

std::optional<LoaderName> loaderNameOf(std::span<const std::uint8_t> entry) {
    if (entry.size() < sizeof(ElfW(Phdr))) return std::nullopt;
    const auto programHeader = copiedFrom<ElfW(Phdr)>(entry);
    if (programHeader.p_type != PT_INTERP) return std::nullopt;
    return LoaderName{programHeader.p_offset, static_cast<std::size_t>(programHeader.p_filesz)};
}

namespace {

constexpr const char* makeItAProgram = "make it an executable file (ELF or #!)";

// Why a program that another one names (an interpreter, a program loader) cannot be run.
std::string unrunnable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "which does not exist";
    if (!S_ISREG(info.st_mode)) return "which is not a file";
    if (::access(path.c_str(), X_OK) != 0) return "which is not executable";
    return "which cannot be run";
}

}  // namespace

StopCause programOpenCause(const std::string& path, int error) {
    if (error == ENOENT) return {path, "no such file", "put the game program there"};
    return openFailureCause(path, error);
}

StopCause unreadableProgram() { return {"", "could not be read", ""}; }

StopCause unfitProgram(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {path, notAPlainFileProblem(info.st_mode), "put the game program there in its place"};
    return {path, "is not executable", "chmod +x " + path};
}

StopCause interpreterCause(const std::string& path, const std::string& interpreter) {
    // A script saved with Windows line ends names its interpreter with a carriage return after it.
    if (interpreter.ends_with('\r'))
        return {path,
                "is a script whose #! line ends in a carriage return (Windows line ends), so it names " +
                    interpreter + ", " + unrunnable(interpreter),
                "save it with Unix line ends: sed -i 's/\\r$//' " + path};
    return {path, "is a script whose #! line names " + interpreter + ", " + unrunnable(interpreter),
            "install that interpreter or name one that is there"};
}

StopCause formatCause(const std::string& path, std::span<const std::uint8_t> head) {
    if (head.empty()) return {path, "is empty", makeItAProgram};
    if (head.size() >= 2 && head[0] == '#' && head[1] == '!')
        return {path, "is a script whose #! line names no interpreter", makeItAProgram};
    if (!startsAsElf(head)) return {path, "is of an unknown format", makeItAProgram};
    return {path, elfMismatch(head), "build the game for this machine"};
}

StopCause loaderCause(const std::string& path, std::span<const std::uint8_t> loaderName) {
    const std::string loader(loaderName.begin(), loaderName.end() - 1);
    return {path, "names the program loader " + loader + ", " + unrunnable(loader),
            "install what the game needs, or build it for this system"};
}

StopCause damagedProgram(const std::string& path) {
    return {path, "is an ELF program whose table of program headers is damaged", "build the game again"};
}
