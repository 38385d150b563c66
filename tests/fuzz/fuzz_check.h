#pragma once
// What a fuzz target may see: the error stop with one of the messages its step can raise, and
// nothing else. Anything else is a finding, reported by aborting so that libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "numeric/error_stop.h"

inline void requireThat(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

inline void requireMessageAmong(const ErrorStop& stop, std::initializer_list<std::string_view> allowed) {
    for (const std::string_view message : allowed)
        if (stop.message() == message) return;
    std::fprintf(stderr, "fuzz finding: unexpected error stop \"%s\" at %s\n", stop.message().c_str(),
                 stop.location().c_str());
    std::abort();
}
