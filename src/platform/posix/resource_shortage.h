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

// The steps that ask before they start whether the address space has room for them, because a
// layer below them cannot survive the allocation that fails (or fails in other words).
enum class StepNeedingRoom {
    AnyStep,         // the least the intro can go on with at all
    TheDisplay,      // connecting to the display server, and starting the sound's thread after it
    ARenderer,       // a window for which SDL may load a software renderer
    TheSoundDevice,  // a sound server's client library, the device's buffers and its two threads
};
// Whether the address space (as `ulimit -v` limits it) has room for the step just now.
bool addressSpaceHasRoomFor(StepNeedingRoom step);

// The cause beside a shortage's report ("Out of memory" or "Too many files"): what could not be had
// and the limit of the process that stood in the way, when one is set (for what starts threads,
// the limit of processes too). None for other messages.
struct StopCause;
std::optional<StopCause> shortageCause(std::string_view message, std::string_view what,
                                       bool startsThreads = false);

// Ends in the error stop with that message when there is such a shortage; returns otherwise.
void stopIfShortOfResources(std::string_view failureText,
                            std::source_location where = std::source_location::current());
