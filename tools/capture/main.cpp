// zarizuda-capture: runs the real intro on virtual time and writes what a viewer would have seen
// and heard, as PNG frames, a WAV file and a video.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <system_error>

#include "capture_error.h"
#include "capture_options.h"
#include "capture_session.h"
#include "interrupted_outputs.h"
#include "numeric/memory_reserve.h"
#include "output_checks.h"
#include "platform/posix/time_of_day.h"

namespace {

// The desktop's time of day, as the intro itself would read it.
std::int64_t localTimeOfDayInHundredths() {
    const TimeOfDay now = localTimeOfDay();
    return ((now.hour * 60LL + now.minute) * 60LL + now.second) * 100LL + now.hundredths;
}

// Output paths are meant from where the tool was started, not from --dir.
void makeOutputsAbsolute(CaptureOptions& options) {
    for (auto* path : {&options.framesDirectory, &options.audioFile, &options.videoFile})
        if (*path) **path = std::filesystem::absolute(**path).lexically_normal();
}

// Written without allocating: it also serves when memory ran out.
int resourceFailure(const char* what) {
    releaseMemoryReserve();
    std::cerr << "zarizuda-capture: " << what << '\n';
    return captureFailedStatus;
}

int usageFailure(const std::string& problem) {
    std::cerr << "zarizuda-capture: " << problem << " (see --help)\n";
    return captureUsageStatus;
}

}  // namespace

int capture(int argc, char** argv) {
    CaptureOptions options;
    try {
        options = parseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.helpRequested) {
            std::cout << captureHelp();
            return 0;
        }
        if (options.versionRequested) {
            std::cout << "zarizuda-capture " ZARIZUDA_VERSION "\n";
            return 0;
        }
        makeOutputsAbsolute(options);
        refuseForeignOutputs(options);
    } catch (const UsageError& problem) {
        return usageFailure(problem.what());
    } catch (const std::filesystem::filesystem_error& failure) {
        std::cerr << "zarizuda-capture: " << pathProblem(failure.path1(), failure.code()) << '\n';
        return captureFailedStatus;
    }

    const std::int64_t start = options.startHundredths.value_or(localTimeOfDayInHundredths());
    if (::chdir(options.directory.c_str()) != 0) {
        std::cerr << "zarizuda-capture: cannot go to " << options.directory.string() << ": "
                  << std::strerror(errno) << '\n';
        return captureFailedStatus;
    }
    try {
        return runCapture(options, start);
    } catch (const CaptureError& failure) {
        std::cerr << "zarizuda-capture: " << failure.what() << '\n';
        return captureFailedStatus;
    } catch (const std::filesystem::filesystem_error& failure) {
        std::cerr << "zarizuda-capture: " << pathProblem(failure.path1(), failure.code()) << '\n';
        return captureFailedStatus;
    }
}

int main(int argc, char** argv) {
    // First of all, while nothing else has taken memory: the reserve for the way out.
    if (!holdMemoryReserve()) return resourceFailure("out of memory");
    removeInterruptedOutputs();
    try {
        return capture(argc, argv);
    } catch (const std::bad_alloc&) {
        return resourceFailure("out of memory");
    } catch (const std::system_error& failure) {
        return resourceFailure(failure.code() == std::errc::too_many_files_open ? "too many open files"
                                                                                : "out of memory");
    }
}
