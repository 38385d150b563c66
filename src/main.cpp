#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "intro/intro_sequence.h"
#include "numeric/memory_reserve.h"
#include "platform/sdl/report_box.h"
#include "platform/sdl/sdl_platform.h"

namespace {

// A standard stream that was closed at start would otherwise be taken by the next file opened,
// and the report would land in it.
void openMissingStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    openMissingStandardStreams();
    // First of all, while nothing else has taken memory: the error stop's reserve.
    if (!holdMemoryReserve()) return reportOutOfMemoryAtStart();
    try {
        const std::vector<std::string> gameArguments(argv + 1, argv + argc);
        std::string report;
        std::string cause;
        int status = 0;
        {
            SdlPlatform platform;
            // Without a box to show, no viewer: the report is then on standard output alone.
            ReportViewer keepForTheBox;
            if (reportBoxWanted())
                keepForTheBox = [&](Runtime&, const std::string& line, const std::string& why) {
                    try {
                        report = line;
                        cause = why;
                    } catch (const std::bad_alloc&) {
                        report.clear();  // short of memory: no box, the report on standard output stands
                    }
                };
            status = runIntroProgram(platform, gameArguments, HandOffMode::Exec, keepForTheBox);
        }
        // Once the window and the sound are given back.
        if (!report.empty()) showReportBox(report, cause);
        return status;
    } catch (const std::bad_alloc&) {
        // Before the platform was made: nothing is open yet.
        releaseMemoryReserve();
        return reportOutOfMemoryAtStart();
    }
}
