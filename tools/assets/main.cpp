// zarizuda-assets: turns the editable sources of the intro's font and picture into the files the
// intro loads, and those files back into pictures to look at.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "asset_error.h"
#include "command_line.h"
#include "commands.h"
#include "numeric/error_stop.h"

namespace {

int fail(const std::string& message) {
    std::cerr << "zarizuda-assets: " << message << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (line.help) {
            std::cout << usageText();
            return 0;
        }
        return runCommand(line);
    } catch (const AssetError& error) {
        return fail(error.what());
    } catch (const ErrorStop& error) {
        return fail(error.message());
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}
