#include <string>
#include <vector>

#include "intro/intro_sequence.h"
#include "platform/sdl/sdl_platform.h"

int main(int argc, char** argv) {
    const std::vector<std::string> gameArguments(argv + 1, argv + argc);
    SdlPlatform platform;
    return runIntroProgram(platform, gameArguments, HandOffMode::Exec);
}
