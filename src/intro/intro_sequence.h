#pragma once
// The program's spine: the twenty steps from start-up to the hand-off.

#include <functional>
#include <source_location>
#include <string>
#include <vector>

struct Runtime;

// What step 20 does once the game program has been checked.
enum class HandOffMode {
    Exec,    // shut down and execv "./ruk" (the intro itself)
    Report,  // print "hand-off: ./ruk ARGS" and return (the capture tool)
    Return,  // shut down and return 0: the caller starts the game (the web page goes to it)
};
// A web page starts no program: it always returns to the page, and carries no program check.
#if defined(__EMSCRIPTEN__)
inline constexpr bool startsPrograms = false;
#else
inline constexpr bool startsPrograms = true;
#endif

namespace IntroSequence {
// Runs the twenty steps. In Exec mode it returns only when the exec of the game failed after the
// shutdown (then with 255, the run-time error written); in Report mode it returns 0 after the
// hand-off line. Any failure before throws ErrorStop.
int run(Runtime& runtime, const std::vector<std::string>& gameArguments, HandOffMode mode);
}  // namespace IntroSequence

// Shown the error stop's one-line report (without its line breaks) and the line that names its
// cause (empty when the stop has none) once the sound is silenced and before the display is
// returned, with the runtime as the stop left it: a page shows them where a console would.
using ReportViewer = std::function<void(Runtime&, const std::string& report, const std::string& cause)>;

// The whole program around the run: the error stop's report, prompt and exit status.
// Returns the exit status (255 after an error stop).
class Platform;
int runIntroProgram(Platform& platform, const std::vector<std::string>& gameArguments, HandOffMode mode,
                    const ReportViewer& showReport = {});

// The report when not even the memory reserve could be had at the start (holdMemoryReserve):
// written without allocating. Returns 255.
int reportOutOfMemoryAtStart(std::source_location where = std::source_location::current());
