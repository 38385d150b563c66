/*
 * Lays out a folder that the intro can run in and tells afterwards what the run did to it. The
 * constructor fills it with the built data, a settings file and a shell script in the game's
 * place; the script's marker is what gameStarted looks for. fileState takes comparable snapshots
 * of single files.
 */
#include "support/intro_folder.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Leaves its marker in the folder it was started in, so a test sees whether the game ran.
constexpr const char* standInGame = "#!/bin/sh\necho started > game-started\n";

}  // namespace

bool builtDataAvailable() {
    return fs::exists(builtDataPath(introfolder::font)) && fs::exists(builtDataPath(introfolder::picture));
}

std::vector<unsigned char> settingsHolding(float value) {
    // Records are 4 bytes long, so 100 bytes hold 25 of them and the last begins at (25 - 1) * 4 =
    // 96.
    std::vector<unsigned char> bytes(100, 0);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Low byte first whatever the host's order: 500.0 has the bits 0x43FA0000 and is stored as 00
    // 00 FA 43.
    for (int i = 0; i < 4; ++i)
        bytes[96 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> (8 * i));
    return bytes;
}

FileState fileState(const fs::path& path) {
    FileState state;
    struct stat info {};
    // A missing path keeps the defaults, so two snapshots of a missing file are equal. lstat takes
    // the time of a symbolic link itself, while the bytes below are read through it.
    if (::lstat(path.c_str(), &info) != 0) return state;
    state.exists = true;
    state.directory = S_ISDIR(info.st_mode);
    state.modified = info.st_mtim;
    if (!state.directory) {
        std::ifstream in(path, std::ios::binary);
        state.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return state;
}

IntroFolder::IntroFolder() {
    // builtDataFile throws when the file is missing, so tests ask builtDataAvailable first.
    write(introfolder::font, builtDataFile(introfolder::font));
    write(introfolder::picture, builtDataFile(introfolder::picture));
    write(introfolder::settings, settingsHolding(500.0f));
    dir_.write(introfolder::game, std::string(standInGame));
    // Mode 0755: without the execute bits the script could not be started as a program.
    fs::permissions(dir_ / introfolder::game, fs::perms::owner_all | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read |
                                                  fs::perms::others_exec);
}

void IntroFolder::write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    dir_.write(name, bytes);
}

void IntroFolder::replaceByDirectory(const std::string& name) const {
    // The file goes first, as a directory cannot be made under a name in use.
    fs::remove(dir_ / name);
    fs::create_directory(dir_ / name);
}

bool IntroFolder::gameStarted() const { return fs::exists(dir_ / introfolder::gameMarker); }

std::map<std::string, std::string> dummyDrivers() {
    return {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
}

std::vector<std::string> displayVariables() {
    return {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"};
}
