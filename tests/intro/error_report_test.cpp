/*
 * Tests what a failed intro leaves behind: the report on standard output, the exit status and the
 * cause line. The first tests look at the text and at the location an ErrorStop carries. The next
 * run the whole intro program on a virtual platform in a folder without the font, with standard
 * output sent to a file, once plainly and once as if a signal had come. The last one checks the
 * escaping in causeLine.
 */
#include "intro/error_report.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "intro/intro_sequence.h"
#include "numeric/error_stop.h"
#include "platform/virtual/virtual_platform.h"
#include "support/temporary_directory.h"
#include "support/text_pattern.h"

namespace {

// The two calls stand at different places in the source, which is what lets the location test tell
// stopAt(0) from stopAt(1).
ErrorStop stopAt(int which) {
    try {
        if (which == 0) stopWithError(errors::badFileMode);
        stopWithError(errors::overflow);
    } catch (const ErrorStop& stop) {
        return stop;
    }
    // Reached only if stopWithError returned. The text then differs from the message the test
    // expects.
    return ErrorStop("unreachable", std::source_location::current());
}

// Runs f with standard output going to a file and returns what it wrote there.
template <typename F>
std::string capturedStandardOutput(const TemporaryDirectory& dir, F f) {
    const std::string path = (dir / "stdout").string();
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The duplicate keeps the real standard output open while descriptor 1 points at the file, so
    // it can be put back afterwards.
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(file, STDOUT_FILENO);
    // f has to return normally and have its output written out by then, because the descriptor is
    // put back right after it.
    f();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(file);
    const auto bytes = dir.read("stdout");
    return {bytes.begin(), bytes.end()};
}

}  // namespace

TEST(ErrorReport, IsTheMessageAndTheLocationBetweenLineBreaks) {
    EXPECT_EQ(errorReport("File not found", "1A2B:00C3"),
              "\r\nFile not found in module ZARIZUDA at address 1A2B:00C3\r\n");
}

TEST(ErrorReport, TheLocationIsStableAndNamesTheFailingStep) {
    const ErrorStop first = stopAt(0);
    const ErrorStop again = stopAt(0);
    const ErrorStop other = stopAt(1);
    EXPECT_TRUE(text_pattern::matches(first.location(), text_pattern::address)) << first.location();
    EXPECT_EQ(first.location(), again.location());
    EXPECT_NE(first.location(), other.location());
    EXPECT_EQ(first.message(), "Bad file mode");
}

TEST(ErrorReport, AFailedRunWritesTheReportAndEndsWith255) {
    TemporaryDirectory dir;  // no "obli.fnt"
    const CurrentDirectory inside(dir.path());
    VirtualPlatform platform;
    int status = 0;
    const std::string written =
        capturedStandardOutput(dir, [&] { status = runIntroProgram(platform, {}, HandOffMode::Report); });
    EXPECT_EQ(status, 255);
    EXPECT_TRUE(text_pattern::matches(written, text_pattern::report("File not found"))) << written;
    EXPECT_TRUE(platform.displayRestored());
}

TEST(ErrorReport, AFailureAfterASignalEndsWithTheSignalsStatusAndNoReport) {
    // A signal came while the step that then failed was running (a load cut short, say).
    struct SignalledPlatform : VirtualPlatform {
        // 128 plus the signal's number, here 15 for SIGTERM, gives the 143 expected below instead
        // of the 255 of an error stop.
        int signalledExitStatus() override { return 128 + 15; }
    };
    TemporaryDirectory dir;  // no "obli.fnt"
    const CurrentDirectory inside(dir.path());
    SignalledPlatform platform;
    int status = 0;
    const std::string written =
        capturedStandardOutput(dir, [&] { status = runIntroProgram(platform, {}, HandOffMode::Report); });
    EXPECT_EQ(status, 143);
    EXPECT_EQ(written, "") << "a signal's ending is no error stop";
    EXPECT_TRUE(platform.displayRestored());
}

// A cause line shows control characters written out: a carriage return in a file's words would
// send the rest of the line over its start on a terminal.
TEST(ErrorReport, TheCauseLineWritesControlCharactersOut) {
    // In the second case the tab, the escape and the line feed each become a backslash sequence,
    // the folder /f follows the problem, and the third field ends the line in brackets. The first
    // case also loses the "./" before the name.
    const struct {
        StopCause cause;
        std::string shown;
    } cases[] = {
        {{"./ruk", "names /bin/sh\r, which does not exist", ""},
         "zarizuda: ruk: names /bin/sh\\r, which does"},
        {{"ruk\t", "is odd\x1b[2J", "do\nthis"}, "zarizuda: ruk\\t: is odd\\x1b[2J in /f (do\\nthis)"},
    };
    for (const auto& c : cases) {
        const std::string line = causeLine(c.cause, "/f");
        // Only the start is compared, so a case may stop in the middle of the line, as the first
        // does after "does".
        EXPECT_TRUE(line.starts_with(c.shown)) << line;
        EXPECT_EQ(line.find_first_of("\r\n\t\x1b"), std::string::npos) << line;
    }
}
