// zarizuda-assets: turns the editable sources of the intro's font and picture into the files the
// intro loads, and those files back into pictures to look at.

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "asset_error.h"
#include "command_line.h"
#include "commands.h"
#include "interrupted_outputs.h"
#include "numeric/error_stop.h"
#include "numeric/memory_reserve.h"

namespace {

int fail(std::string_view message, int status = assetFailedStatus) {
    std::cerr << "zarizuda-assets: " << message << '\n';
    return status;
}

// Written without allocating: it also serves when memory ran out.
int resourceFailure(std::string_view what) {
    releaseMemoryReserve();
    return fail(what);
}

}  // namespace

int main(int argc, char** argv) {
    // First of all, while nothing else has taken memory: the reserve for the way out.
    if (!holdMemoryReserve()) return resourceFailure("out of memory");
    removeInterruptedOutputs();
    try {
        const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (line.help) {
            std::cout << usageText();
            return 0;
        }
        if (line.version) {
            std::cout << "zarizuda-assets " ZARIZUDA_VERSION "\n";
            return 0;
        }
        return runCommand(line);
    } catch (const AssetUsageError& error) {
        return fail(error.what(), assetUsageStatus);
    } catch (const AssetError& error) {
        return fail(error.what());
    } catch (const ErrorStop& error) {
        return fail(error.message());
    } catch (const std::bad_alloc&) {
        return resourceFailure("out of memory");
    } catch (const std::system_error& failure) {
        return resourceFailure(failure.code() == std::errc::too_many_files_open ? "too many open files"
                                                                                : "out of memory");
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}
