#pragma once
// What execv needs of a program file's first bytes: a "#!" line naming an interpreter, or an ELF
// header for this program's class, byte order and machine.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "numeric/error_stop.h"

// How much of a file the kernel looks at to tell its format; a "#!" line must end within it.
inline constexpr std::size_t programHeadBytes = 256;

// The interpreter of a "#!" line, as the kernel takes it (up to the first blank or line end);
// none when the bytes start otherwise, or when the line names no interpreter or is cut off.
std::optional<std::string> scriptInterpreter(std::span<const std::uint8_t> head);

bool startsAsElf(std::span<const std::uint8_t> head);

// Where an ELF program's header table lies, once its class, byte order and machine are this
// program's and it is an executable or a shared object; none otherwise.
struct ProgramHeaderTable {
    std::uint64_t offset;
    std::size_t entrySize;
    std::size_t count;
};
std::optional<ProgramHeaderTable> elfForThisMachine(std::span<const std::uint8_t> head);
// Why an ELF head is not one for this machine, in plain words ("is a 32-bit program"); empty
// when it is.
std::string elfMismatch(std::span<const std::uint8_t> head);

// The path of the program loader that an entry of that table names (PT_INTERP): its file offset
// and size. none for any other kind of entry.
struct LoaderName {
    std::uint64_t offset;
    std::size_t size;
};
std::optional<LoaderName> loaderNameOf(std::span<const std::uint8_t> entry);

// Why the game program at `path` cannot be started, in plain words, for the line beside the
// report and for the folder's check: the file as opened, read or made.
StopCause programOpenCause(const std::string& path, int error);
StopCause unreadableProgram();  // the path is added by the check that found it
StopCause unfitProgram(const std::string& path);
StopCause interpreterCause(const std::string& path, const std::string& interpreter);
StopCause formatCause(const std::string& path, std::span<const std::uint8_t> head);
StopCause loaderCause(const std::string& path, std::span<const std::uint8_t> loaderName);
StopCause damagedProgram(const std::string& path);
