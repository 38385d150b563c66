// The intro's own sequence and hand-off on virtual time: a key at ticks 2 and 4 ends both scenes,
// the wipes take no time, and then the game is checked and started as the built intro checks and
// starts it. The check against the intro runs the game-program cases on it, where the built intro
// needs an X server and seconds of scenes and wipes for each.
//
//   zarizuda-virtual-time [ARGUMENT...]     in the intro's folder, as the intro runs

#include <string>
#include <vector>

#include "intro/intro_sequence.h"
#include "numeric/memory_reserve.h"
#include "platform/virtual/virtual_platform.h"

int main(int argc, char** argv) {
    if (!holdMemoryReserve()) return reportOutOfMemoryAtStart();
    const std::vector<std::string> gameArguments(argv + 1, argv + argc);
    VirtualPlatform platform({.keyTicks = {2, 4}});
    return runIntroProgram(platform, gameArguments, HandOffMode::Exec);
}
