#pragma once
// The one base of the exceptions that end a run on purpose: the error stop, an interrupt by the
// user, a display that cannot be opened, the end of a virtual run. Code that must clean up on
// every way out catches this type; nothing else is thrown for control flow.

#include <stdexcept>

class ProgramStop : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
