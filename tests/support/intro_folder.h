#pragma once
// A folder for one run of the built intro, as a user would have it: copies of our font and picture,
// a "ruk.set" whose record 25 holds 500.0, and a stand-in game "ruk" that leaves a marker file
// when it is started. Cases then damage what they need to.

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "numeric/run_files.h"
#include "support/built_files.h"
#include "support/temporary_directory.h"

namespace introfolder {
inline constexpr const char* font = run_files::font;
inline constexpr const char* picture = run_files::picture;
inline constexpr const char* settings = run_files::settings;
inline constexpr const char* game = run_files::game;
inline constexpr const char* gameMarker = "game-started";
}  // namespace introfolder

// Whether the built font and picture are there.
bool builtDataAvailable();

// A "ruk.set" of 100 bytes whose record 25 holds the value.
std::vector<unsigned char> settingsHolding(float value);

// What a file is before and after a run, to see that the run left it alone.
struct FileState {
    bool exists = false;
    bool directory = false;
    std::vector<unsigned char> bytes;
    timespec modified{};
    friend bool operator==(const FileState& a, const FileState& b) {
        return a.exists == b.exists && a.directory == b.directory && a.bytes == b.bytes &&
               a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
    }
};
FileState fileState(const std::filesystem::path& path);

class IntroFolder {
public:
    IntroFolder();

    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    void write(const std::string& name, const std::vector<unsigned char>& bytes) const;
    // Replaces the file by an empty directory of the same name.
    void replaceByDirectory(const std::string& name) const;
    bool gameStarted() const;

private:
    TemporaryDirectory dir_;
};

// The environment additions of a run on SDL's dummy video and audio drivers, with no X display.
std::map<std::string, std::string> dummyDrivers();
// The names removed from the environment of every run, so that it sees only what we give it.
std::vector<std::string> displayVariables();
