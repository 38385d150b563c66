// The intro with one step that never reaches a poll, for the tests of the signal deadline: right
// after the display opens, with the terminal switched the way the prompt switches it (no echo, no
// lines), the step either blocks in the kernel on a named pipe that nobody writes or computes
// without end. Only the deadline of a signal can end it.
//
//   zarizuda-stalling open|spin

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "intro/intro_sequence.h"
#include "platform/posix/console.h"
#include "platform/sdl/sdl_platform.h"

namespace {

constexpr const char* blockingPipe = "stall-fifo";

void say(const char* text) {
    if (::write(STDOUT_FILENO, text, std::strlen(text)) < 0) ::_exit(126);
}

class StallingPlatform : public SdlPlatform {
public:
    explicit StallingPlatform(std::string how) : how_(std::move(how)) {}

    void openDisplay(DisplaySurface& surface) override {
        SdlPlatform::openDisplay(surface);
        const RawTerminalMode likeThePrompt;
        say("stalled\r\n");
        if (how_ == "open") {
            // A careless step: an interrupted open is simply tried again.
            while (::open(blockingPipe, O_RDONLY) < 0 && errno == EINTR) {}
        }
        volatile unsigned long spins = 0;
        for (;;) spins = spins + 1;
    }

private:
    std::string how_;
};

}  // namespace

int main(int argc, char** argv) {
    StallingPlatform platform(argc > 1 ? argv[1] : "spin");
    return runIntroProgram(platform, {}, HandOffMode::Exec);
}
