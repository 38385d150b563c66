// The settings step: any "ruk.set" gives a value or stops with "Overflow", and the file is the
// same afterwards, byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "intro/settings_file.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchFolder::write(settingsFileName, data, size);
    try {
        readSettings(path);
    } catch (const ErrorStop& stop) {
        requireMessageAmong(stop, {errors::overflow});
    }
    const std::string after = ScratchFolder::read(settingsFileName);
    requireThat(after == std::string(reinterpret_cast<const char*>(data), size),
                "reading the settings changed \"ruk.set\"");
    return 0;
}
