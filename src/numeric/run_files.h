#pragma once
// The files of a run, by the names the intro looks for in the folder it starts in.

namespace run_files {
inline constexpr const char* font = "obli.fnt";
inline constexpr const char* picture = "mermer.bsv";
inline constexpr const char* settings = "ruk.set";
// The game program, named by its path so that it is never looked up on PATH.
inline constexpr const char* game = "ruk";
inline constexpr const char* gamePath = "./ruk";
}  // namespace run_files
