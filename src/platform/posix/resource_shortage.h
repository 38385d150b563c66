#pragma once
// What lies behind a failure to get something from the system that does not say so itself: SDL
// reports a display it could not open or a window it could not make in its own words, and when
// the X connection finds no descriptor it may even go on to a driver that shows nothing. For the
// error stop a shortage of memory is "Out of memory" and one of descriptors "Too many files",
// whatever layer noticed it.

#include <cstddef>
#include <optional>
#include <source_location>
#include <string_view>

// "Out of memory" or "Too many files" when the failure's text names either shortage or when the
// process is short of either just now; nothing otherwise.
std::optional<std::string_view> shortageBehind(std::string_view failureText);

// The stack a new thread reserves: the address space it needs to start.
std::size_t threadStackBytes();

// The cause beside a shortage's report ("Out of memory" or "Too many files"): what could not be had
// and the limit of the process that stood in the way, when one is set (for what starts threads,
// the limit of processes too). None for other messages.
struct StopCause;
std::optional<StopCause> shortageCause(std::string_view message, std::string_view what,
                                       bool startsThreads = false);

// Ends in the error stop with that message when there is such a shortage; returns otherwise.
void stopIfShortOfResources(std::string_view failureText,
                            std::source_location where = std::source_location::current());
