/*
 * Finds the built programs and data through two environment variables, read anew on each call, so
 * a change between calls takes effect.
 */
#include "support/built_files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

fs::path fromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset: with an empty ZARIZUDA_BIN_DIR,
    // builtProgram("zarizuda") gives "build/bin/zarizuda".
    return value != nullptr && value[0] != '\0' ? fs::path(value) : fs::path(fallback);
}

}  // namespace

fs::path builtDataPath(const std::string& name) {
    return fromEnvironment("ZARIZUDA_DATA_DIR", "build/data") / name;
}

fs::path builtProgramsFolder() { return fromEnvironment("ZARIZUDA_BIN_DIR", "build/bin"); }

std::string builtProgram(const std::string& name) { return (builtProgramsFolder() / name).string(); }

std::vector<unsigned char> builtDataFile(const std::string& name) {
    const fs::path path = builtDataPath(name);
    std::ifstream in(path, std::ios::binary);
    // Throws, so that a missing file is not taken for an empty one.
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
