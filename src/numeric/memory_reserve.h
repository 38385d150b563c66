#pragma once
// Memory held back from the start for the way out of a failure. When a step finds no memory left,
// the error report, the prompt and the shutdown of the display must not fail for want of it too:
// the error stop hands the reserve back to the heap first. The main thread's stack is grown to its
// working depth at the start as well, so that an address space that is full later can never fault
// on a new stack page (which would end the program with a signal instead of the report).

#include <cstddef>

// Whether this much more address space can be had just now (as `ulimit -v` limits it).
bool addressSpaceHasRoom(std::size_t bytes);

// Takes the reserve. False when the address space has no room for it: the program must then end
// with "Out of memory" at once, without allocating anything.
bool holdMemoryReserve();
// Gives the reserve back to the heap; does nothing when it is not held.
void releaseMemoryReserve();
