#pragma once
// What execv needs of a program file's first bytes, as the kernel reads them: a "#!" line naming
// an interpreter, or an ELF header for this machine (or for the 32-bit programs its kernel runs
// beside its own).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "numeric/error_stop.h"

// How much of a file the kernel looks at to tell its format; a "#!" line must end within it.
inline constexpr std::size_t programHeadBytes = 256;

// The interpreter of a "#!" line, as the kernel takes it (up to the first blank or line end);
// none when the bytes start otherwise, or when the line names no interpreter or the name is cut
// off at the end of the head (arguments cut off there are the interpreter's affair).
std::optional<std::string> scriptInterpreter(std::span<const std::uint8_t> head);

bool startsAsElf(std::span<const std::uint8_t> head);

// Where an ELF program's header table lies, once its machine is one the kernel runs here and it
// is an executable or a shared object; none otherwise. The kernel goes by the machine number
// alone, read in its own byte order: the class and byte order bytes only explain a refusal.
struct ProgramHeaderTable {
    std::uint64_t offset;
    std::size_t entrySize;
    std::size_t count;
    bool narrow;  // in the 32-bit layout
};
std::optional<ProgramHeaderTable> elfForThisMachine(std::span<const std::uint8_t> head);
// Why an ELF head is not one for this machine, in plain words ("is a program of the other byte
// order"); empty when it is.
std::string elfMismatch(std::span<const std::uint8_t> head);

// The path of the program loader that an entry of that table names (PT_INTERP): its file offset
// and size. none for any other kind of entry.
struct LoaderName {
    std::uint64_t offset;
    std::size_t size;
};
std::optional<LoaderName> loaderNameOf(std::span<const std::uint8_t> entry, bool narrow);

// Why the game program at `path` cannot be started, in plain words, for the line beside the
// report and for the folder's check: the file as opened, read or made.
StopCause programOpenCause(const std::string& path, int error);
StopCause unreadableProgram(const std::string& path);
StopCause unfitProgram(const std::string& path);
// Why a program that another one names (an interpreter, a program loader) cannot be run, in
// words that follow its name ("which does not exist"); empty when it is a file it may run.
std::string whyNotRunnable(const std::string& path);
// `problem` says what is wrong with the interpreter, in words that follow its name.
StopCause interpreterCause(const std::string& path, const std::string& interpreter,
                           const std::string& problem);
// The kernel follows "#!" lines this many levels deep at most: the game's and four more.
inline constexpr int deepestInterpreterChain = 5;
// Why execv refused a program that the check had passed (it changed since, or the kernel lacks
// what the check takes it to have), from what it said.
StopCause execFailureCause(const std::string& path, int error);
StopCause formatCause(const std::string& path, std::span<const std::uint8_t> head);
StopCause loaderCause(const std::string& path, std::span<const std::uint8_t> loaderName);
StopCause damagedProgram(const std::string& path);
