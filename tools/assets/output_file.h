#pragma once
// Reading an input whole; outputs are written whole by the tools' common writer.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "output_writer.h"

// The largest input each command reads: a memory-image file holds at most 65535 data bytes after
// its 7-byte header, with room for an end-of-file mark; a font sheet of the largest cells the
// intro draws is a few tens of kilobytes, a PNG of the largest picture a few hundred, and these
// leave room for comments and a picture's ancillary chunks. The credits and the tune the intro
// compiles in are a few kilobytes of text.
inline constexpr std::uintmax_t largestMemoryImageFile = 7 + 0xFFFF + 1;
inline constexpr std::uintmax_t largestFontSheet = std::uintmax_t{1} << 20;
inline constexpr std::uintmax_t largestMakerSource = std::uintmax_t{1} << 20;
inline constexpr std::uintmax_t largestPng = std::uintmax_t{16} << 20;

// Refuses an input larger than `largest` bytes before anything of it is read, naming both sizes;
// `kind` names what the input should be ("a PNG picture"). One that cannot be looked at is left
// to its reader, which says why.
void refuseLargerThan(const std::filesystem::path& path, std::uintmax_t largest, const std::string& kind);

// The input whole; one larger than `largest` bytes is refused before it is read, or (a shell's
// pipe, a device) as soon as more than that has come. A named pipe is refused before it is read.
std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path, std::uintmax_t largest,
                                        const std::string& kind);

// A text the maker edits, as readWholeFile reads it, without the UTF-8 byte-order mark that
// some editors put at its start.
std::vector<std::uint8_t> readTextSource(const std::filesystem::path& path, std::uintmax_t largest,
                                         const std::string& kind);

// At most `count` bytes from the start of the file; empty when it cannot be read.
std::vector<std::uint8_t> readFileStart(const std::filesystem::path& path, std::size_t count);

// Refuses an output that is the input itself, through any path (the same device and inode),
// whether replacing is allowed or not.
void refuseOutputOverInput(const std::filesystem::path& output, const std::filesystem::path& input);
