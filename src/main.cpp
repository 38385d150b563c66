#include <new>
#include <string>
#include <vector>

#include "intro/intro_sequence.h"
#include "numeric/memory_reserve.h"
#include "platform/sdl/sdl_platform.h"

int main(int argc, char** argv) {
    // First of all, while nothing else has taken memory: the error stop's reserve.
    if (!holdMemoryReserve()) return reportOutOfMemoryAtStart();
    try {
        const std::vector<std::string> gameArguments(argv + 1, argv + argc);
        SdlPlatform platform;
        return runIntroProgram(platform, gameArguments, HandOffMode::Exec);
    } catch (const std::bad_alloc&) {
        // Before the platform was made: nothing is open yet.
        releaseMemoryReserve();
        return reportOutOfMemoryAtStart();
    }
}
