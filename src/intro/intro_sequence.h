#pragma once
// The program's spine: the twenty steps from start-up to the hand-off.

#include <string>
#include <vector>

struct Runtime;

// What step 20 does once the game program has been checked.
enum class HandOffMode {
    Exec,    // shut down and execv "./ruk" (the intro itself)
    Report,  // print "hand-off: ./ruk ARGS" and return (the capture tool)
};

namespace IntroSequence {
// Runs the twenty steps. In Exec mode it returns only when the exec of the game failed after the
// shutdown (then with 255, the run-time error written); in Report mode it returns 0 after the
// hand-off line. Any failure before throws ErrorStop.
int run(Runtime& runtime, const std::vector<std::string>& gameArguments, HandOffMode mode);
}  // namespace IntroSequence

// The whole program around the run: the error stop's report, prompt and exit status.
// Returns the exit status (255 after an error stop).
class Platform;
int runIntroProgram(Platform& platform, const std::vector<std::string>& gameArguments, HandOffMode mode);
