// The built intro on damaged files in the user's folder: whatever a file holds, the run ends with
// its one-line report and status 255, starts no game and leaves "ruk.set" exactly as it was.
// Failures before the star scene run on SDL's dummy drivers; the picture's, and the settings that
// let the intro go on, run on the capture tool, whose keys end the scenes; the game program's run
// on a private X server, with keys pressed in the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <regex>
#include <thread>

#include <unistd.h>

#include "intro_folder.h"
#include "support/child_process.h"
#include "support/xvfb_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<unsigned char>;

namespace {

// ---- Building the files -------------------------------------------------------------------

constexpr std::size_t headerSize = 7;
// The font's glyph blocks: w 7 and h 15 make 68 elements per glyph (4 header bytes, 16 rows).
constexpr std::size_t fontElementsPerGlyph = 68;

Bytes memoryImage(const Bytes& data, std::size_t length) {
    Bytes file(headerSize + data.size(), 0);
    file[0] = 0xFD;
    file[2] = 0xA0;  // the segment the data was saved from, which nothing uses
    file[5] = static_cast<unsigned char>(length & 0xFF);
    file[6] = static_cast<unsigned char>(length >> 8);
    for (std::size_t i = 0; i < data.size(); ++i) file[headerSize + i] = data[i];
    return file;
}
Bytes memoryImage(const Bytes& data) { return memoryImage(data, data.size()); }

Bytes firstBytes(Bytes bytes, std::size_t count) {
    bytes.resize(count);
    return bytes;
}

Bytes withFirstByte(Bytes bytes, unsigned char value) {
    bytes.at(0) = value;
    return bytes;
}

// Font element k (from 1) of a font file, as a little-endian single.
Bytes withFontElement(Bytes font, std::size_t element, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (std::size_t i = 0; i < 4; ++i)
        font.at(headerSize + 4 * (element - 1) + i) = static_cast<unsigned char>(bits >> (8 * i));
    return font;
}

// Our font cut to its first glyphCount glyphs, with a header that says so.
Bytes fontOfGlyphs(std::size_t glyphCount) {
    const Bytes whole = builtDataFile(introfolder::font);
    const std::size_t elements = glyphCount * fontElementsPerGlyph + 4;
    const Bytes data(whole.begin() + headerSize,
                     whole.begin() + static_cast<std::ptrdiff_t>(headerSize + 4 * elements));
    return withFontElement(memoryImage(data), 3, static_cast<float>(glyphCount));
}

// An image block's header and dataBytes zero bytes of planes.
Bytes imageBlock(std::uint16_t width, std::uint16_t height, std::size_t dataBytes) {
    Bytes block = {static_cast<unsigned char>(width & 0xFF), static_cast<unsigned char>(width >> 8),
                   static_cast<unsigned char>(height & 0xFF), static_cast<unsigned char>(height >> 8)};
    block.resize(4 + dataBytes, 0);
    return block;
}
std::size_t planeBytes(std::size_t width, std::size_t height) { return height * 4 * ((width + 7) / 8); }

Bytes font() { return builtDataFile(introfolder::font); }
Bytes picture() { return builtDataFile(introfolder::picture); }

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// ---- The cases ------------------------------------------------------------------------------

enum class Runner {
    DummyDisplay,  // the intro on SDL's dummy drivers: no keys, so it never leaves the star scene
    Capture,       // the capture tool: the same intro on virtual time, keys at ticks 2 and 4
    XServer,       // the intro in a private X server, with a key for each scene
};

using Preparation = std::function<void(const IntroFolder&)>;

struct BadInput {
    const char* name;
    Runner runner;
    Preparation prepare;
    const char* message;            // the report's message; nullptr: no error stop, the game is handed over
    const char* problem = nullptr;  // how the line on standard error that names the file begins
    bool unprivileged = false;      // an unreadable file: run without root's rights, which read anything
};

// GoogleTest names a case by this instead of dumping its bytes.
void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }

Preparation writing(const char* name, std::function<Bytes()> bytes) {
    return [name, bytes](const IntroFolder& folder) { folder.write(name, bytes()); };
}
Preparation removing(const char* name) {
    return [name](const IntroFolder& folder) { fs::remove(folder / name); };
}
Preparation directoryFor(const char* name) {
    return [name](const IntroFolder& folder) { folder.replaceByDirectory(name); };
}
Preparation unreadable(const char* name) {
    return [name](const IntroFolder& folder) { fs::permissions(folder / name, fs::perms::none); };
}
Preparation game(const std::string& text, fs::perms mode) {
    return [text, mode](const IntroFolder& folder) {
        fs::remove(folder / introfolder::game);
        std::FILE* file = std::fopen((folder / introfolder::game).c_str(), "w");
        std::fputs(text.c_str(), file);
        std::fclose(file);
        fs::permissions(folder / introfolder::game, mode);
    };
}
Preparation nothing() {
    return [](const IntroFolder&) {};
}

constexpr const char* fileNotFound = "File not found";
constexpr const char* accessError = "Path/File access error";
constexpr const char* badFileMode = "Bad file mode";
constexpr const char* illegalCall = "Illegal function call";
constexpr const char* overflow = "Overflow";
constexpr const char* subscript = "Subscript out of range";

const fs::perms executable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
const fs::perms notExecutable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

std::vector<BadInput> fontCases() {
    using introfolder::font;
    const Runner r = Runner::DummyDisplay;
    return {
        {"FontMissing", r, removing(font), fileNotFound, "no such file"},
        {"FontEmpty", r, writing(font, [] { return Bytes{}; }), badFileMode, "is empty"},
        {"FontOneByte", r, writing(font, [] { return Bytes{0xFD}; }), badFileMode,
         "ends inside its 7-byte header"},
        {"FontWrongIdentifier", r, writing(font, [] { return withFirstByte(::font(), 0xFE); }), badFileMode,
         "is not a memory-image file"},
        {"FontHeaderOnly", r, writing(font, [] { return firstBytes(::font(), headerSize); }), badFileMode,
         "ends before the "},
        {"FontLengthPastTheEnd", r, writing(font, [] { return firstBytes(::font(), ::font().size() - 100); }),
         badFileMode, "ends before the "},
        // The first load goes into 60000 bytes: a longer file is refused before anything is written.
        {"FontLengthPastTheBuffer", r, writing(font, [] { return memoryImage(Bytes(60004, 0)); }),
         badFileMode, "says it holds 60004 bytes, more than the 60000 the intro reads it into"},
        // The second load goes into the array its header sizes: one glyph's worth.
        {"FontLongerThanItsHeaderSays", r, writing(font, [] { return withFontElement(::font(), 3, 1.0f); }),
         badFileMode, "holds more glyph data than its header's glyph count (1) takes"},
        {"FontWidthNaN", r, writing(font, [] { return withFontElement(::font(), 1, notANumber); }), overflow,
         "its header's glyph width nan,"},
        {"FontHeightNaN", r, writing(font, [] { return withFontElement(::font(), 2, notANumber); }), overflow,
         "its header's glyph width 7, height nan"},
        {"FontCountNaN", r, writing(font, [] { return withFontElement(::font(), 3, notANumber); }), overflow,
         "its header's glyph width 7, height 15 and count nan are not numbers"},
        {"FontWidthHuge", r, writing(font, [] { return withFontElement(::font(), 1, 1e30f); }), overflow,
         "its header's glyph width 1e+30,"},
        {"FontCountHuge", r, writing(font, [] { return withFontElement(::font(), 3, 1e9f); }), overflow,
         "its header's glyph width 7, height 15 and count 1e+09 are not numbers"},
        // 300 glyphs of 68 elements: 20404 elements, past the 16384 an array may have.
        {"FontCountPastTheLargestArray", r,
         writing(font, [] { return withFontElement(::font(), 3, 300.0f); }), subscript,
         "its header's glyph width 7, height 15 and count 300 make no font of 1 to 16384 elements"},
        {"FontCountNegative", r, writing(font, [] { return withFontElement(::font(), 3, -1.0f); }), subscript,
         "its header's glyph width 7, height 15 and count -1 make no font"},
        {"FontWidthNegative", r, writing(font, [] { return withFontElement(::font(), 1, -9.0f); }), subscript,
         "its header's glyph width -9, height 15 and count"},
        // The first credit line, about a second into the star scene, needs "M", glyph 13.
        {"FontOfTwelveGlyphs", r, writing(font, [] { return fontOfGlyphs(12); }), illegalCall,
         "holds 12 glyphs, but the credits need all 26 letters A to Z"},
        // No data at all: the header reads as zeros, a font without glyphs, and the first letter
        // drawn lies outside it.
        {"FontOfZeroLength", r, writing(font, [] { return memoryImage(Bytes{}); }), illegalCall,
         "holds 0 glyphs, but the credits need all 26 letters A to Z"},
        {"FontIsADirectory", r, directoryFor(font), accessError, "is a folder, not a file"},
        {"FontUnreadable", r, unreadable(font), accessError, "this user may not read it", true},
    };
}

std::vector<BadInput> settingsCases() {
    using introfolder::settings;
    const Runner r = Runner::DummyDisplay;
    return {
        {"SettingNaN", r, writing(settings, [] { return settingsHolding(notANumber); }), overflow,
         "record 25 holds nan, which the intro cannot round to a 16-bit integer"},
        {"SettingInfinity", r, writing(settings, [] { return settingsHolding(infinity); }), overflow,
         "record 25 holds inf,"},
        {"SettingMinusInfinity", r, writing(settings, [] { return settingsHolding(-infinity); }), overflow,
         "record 25 holds -inf,"},
        {"Setting1e9", r, writing(settings, [] { return settingsHolding(1e9f); }), overflow,
         "record 25 holds 1e+09,"},
        {"Setting40000", r, writing(settings, [] { return settingsHolding(40000.0f); }), overflow,
         "record 25 holds 40000,"},
        {"SettingMinus40000", r, writing(settings, [] { return settingsHolding(-40000.0f); }), overflow,
         "record 25 holds -40000,"},
        {"SettingsIsADirectory", r, directoryFor(settings), accessError, "is a folder, not a file"},
        {"SettingsUnreadable", r, unreadable(settings), accessError, "this user may not read it", true},
    };
}

// Files that end before record 25 read as 0: no stars and no dots, and the intro goes on.
std::vector<BadInput> zeroSettingCases() {
    using introfolder::settings;
    const Runner r = Runner::Capture;
    const auto ones = [](std::size_t size) { return [size] { return Bytes(size, 0xFF); }; };
    return {
        {"SettingsMissing", r, removing(settings), nullptr},
        {"Settings0Bytes", r, writing(settings, ones(0)), nullptr},
        {"Settings1Byte", r, writing(settings, ones(1)), nullptr},
        {"Settings3Bytes", r, writing(settings, ones(3)), nullptr},
        // The bytes of record 25 that are there make a value far below one half.
        {"Settings97Bytes", r,
         writing(settings,
                 [] {
                     Bytes b(97, 0);
                     b[96] = 0x7F;
                     return b;
                 }),
         nullptr},
        {"Settings98Bytes", r,
         writing(settings,
                 [] {
                     Bytes b(98, 0);
                     b[96] = b[97] = 0xFF;
                     return b;
                 }),
         nullptr},
    };
}

std::vector<BadInput> pictureCases() {
    using introfolder::picture;
    const Runner r = Runner::Capture;
    const auto block = [](std::uint16_t w, std::uint16_t h, std::size_t data) {
        return writing(introfolder::picture, [w, h, data] { return memoryImage(imageBlock(w, h, data)); });
    };
    return {
        {"PictureMissing", r, removing(picture), fileNotFound, "no such file"},
        {"PictureEmpty", r, writing(picture, [] { return Bytes{}; }), badFileMode, "is empty"},
        {"PictureOneByte", r, writing(picture, [] { return Bytes{0xFD}; }), badFileMode,
         "ends inside its 7-byte header"},
        {"PictureWrongIdentifier", r, writing(picture, [] { return withFirstByte(::picture(), 0xFE); }),
         badFileMode, "is not a memory-image file"},
        {"PictureHeaderOnly", r, writing(picture, [] { return firstBytes(::picture(), headerSize); }),
         badFileMode, "ends before the "},
        {"PictureLengthPastTheEnd", r,
         writing(picture, [] { return firstBytes(::picture(), ::picture().size() - 1000); }), badFileMode,
         "ends before the "},
        // The picture buffer holds 40000 bytes: a longer file is refused before anything is written.
        {"PictureLengthPastTheBuffer", r, block(1, 1, 40001 - 4), badFileMode,
         "says it holds 40001 bytes, more than the 40000 the intro reads it into"},
        {"PictureWidth0", r, block(0, 10, 0), illegalCall,
         "holds a picture of 0 x 10 pixels, which is empty"},
        {"PictureHeight0", r, block(10, 0, 0), illegalCall,
         "holds a picture of 10 x 0 pixels, which is empty"},
        // At (200, 100) the surface takes at most 440 columns and 380 rows.
        {"PictureTooWide", r, block(441, 1, planeBytes(441, 1)), illegalCall,
         "holds a picture 441 pixels wide, too wide: at column 200 the screen takes at most 440"},
        {"PictureTooHigh", r, block(8, 381, planeBytes(8, 381)), illegalCall,
         "holds a picture 381 rows high, too high: at row 100 the screen takes at most 380"},
        // 440 x 380 fits the surface, but its 83604 bytes are more than the buffer holds.
        {"PictureLargerThanTheBuffer", r, block(440, 380, 0), illegalCall,
         "holds a picture of 440 x 380 pixels, whose 83604 bytes are more than the 40000"},
        // Rows the file does not hold come from the zeroed buffer: the largest block that fits.
        {"PictureWidestThatFits", r, block(440, 22, 0), nullptr},
        {"PictureIsADirectory", r, directoryFor(picture), accessError, "is a folder, not a file"},
        {"PictureUnreadable", r, unreadable(picture), accessError, "this user may not read it", true},
        {"EverythingValid", r, nothing(), nullptr},
    };
}

std::vector<BadInput> gameCases() {
    using introfolder::game;
    const Runner r = Runner::XServer;
    return {
        {"GameMissing", r, removing(game), fileNotFound, "no such file"},
        {"GameIsADirectory", r, directoryFor(game), accessError, "is a folder, not a file"},
        {"GameNotExecutable", r, ::game("#!/bin/sh\necho started > game-started\n", notExecutable),
         accessError, "is not executable"},
        {"GameNotAProgram", r, ::game("echo started > game-started\n", executable), accessError,
         "is of an unknown format"},
        {"PictureMissingInTheWindow", r, removing(introfolder::picture), fileNotFound, "no such file"},
        {"GameStarted", r, nothing(), nullptr},
    };
}

// ---- Running them ---------------------------------------------------------------------------

std::string regexEscaped(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\/])");
    return std::regex_replace(text, special, R"(\$&)");
}

// The whole of standard output is the report: a line break, the message and where, a line break.
std::regex reportOf(const std::string& message) {
    return std::regex("\r\n" + regexEscaped(message) +
                      " in module ZARIZUDA at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
}

struct Command {
    std::string program;
    std::vector<std::string> arguments;
};

// As root, the run is made as the unprivileged user "nobody" (the folder is opened up for it).
Command withoutRootsRights(const IntroFolder& folder, Command command) {
    if (::geteuid() != 0) return command;
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    std::vector<std::string> arguments = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                          command.program};
    arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
    return {"/usr/bin/setpriv", arguments};
}

ChildResult runOnDummyDisplay(const IntroFolder& folder, bool unprivileged) {
    Command command{builtProgram("zarizuda"), {}};
    if (unprivileged) command = withoutRootsRights(folder, command);
    return runChild(command.program, command.arguments,
                    {.directory = folder.path(),
                     .environment = dummyDrivers(),
                     .unset = displayVariables(),
                     .captureErrors = true},
                    30s);
}

ChildResult runInCapture(const IntroFolder& folder, bool unprivileged) {
    Command command{builtProgram("zarizuda-capture"),
                    {"--dir", folder.path().string(), "--keys", "2,4", "--clock", "43200"}};
    if (unprivileged) command = withoutRootsRights(folder, command);
    return runChild(
        command.program, command.arguments,
        {.directory = folder.path(), .environment = {}, .unset = displayVariables(), .captureErrors = true},
        60s);
}

ChildResult runInXServer(const IntroFolder& folder, const XvfbServer& x) {
    ChildProcess intro(builtProgram("zarizuda"), {},
                       {.directory = folder.path(),
                        .environment = {{"DISPLAY", x.display()}, {"SDL_AUDIODRIVER", "dummy"}},
                        .unset = displayVariables(),
                        .captureErrors = true});
    ChildResult result;
    if (const auto window = x.findWindow("zarizuda", 15000)) {
        // A key a second until the run ends: one ends the star scene, the next the orbit scene,
        // and a key lost while a loaded machine maps the window is simply pressed again. A key
        // after the window has gone (the picture failed) finds nothing to press.
        for (int second = 0; second < 30 && !result.status; ++second) {
            x.pressKey(*window, "space");
            result.status = intro.waitFor(1s);
        }
    }
    if (!result.status) result.status = intro.waitFor(30s);
    result.output = intro.output();
    result.errors = intro.errors();
    return result;
}

// The file a case damages, by the start of its name.
std::string fileOf(const std::string& caseName) {
    if (caseName.starts_with("Font")) return introfolder::font;
    if (caseName.starts_with("Setting")) return introfolder::settings;
    if (caseName.starts_with("Picture")) return introfolder::picture;
    return introfolder::game;
}

// Standard error is one line that names the file and the folder, says what is wrong and what to do.
void expectCauseLine(const std::string& errors, const std::string& file, const std::string& problem,
                     const std::filesystem::path& folder) {
    const std::string start = "zarizuda: " + file + ": " + problem;
    EXPECT_EQ(errors.substr(0, start.size()), start) << "standard error: " << errors;
    const std::string place = " in " + fs::canonical(folder).string() + " (";
    EXPECT_NE(errors.find(place), std::string::npos) << "the folder is not named: " << errors;
    EXPECT_TRUE(errors.ends_with(")\n")) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line: " << errors;
}

class BadInputRun : public ::testing::TestWithParam<BadInput> {
protected:
    void runCase() {
        const BadInput& c = GetParam();
        if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
        std::optional<XvfbServer> x;
        if (c.runner == Runner::XServer) {
            x.emplace();
            if (!x->available()) GTEST_SKIP() << "Xvfb is not installed";
        }

        IntroFolder folder;
        c.prepare(folder);
        const FileState settingsBefore = fileState(folder / introfolder::settings);

        ChildResult run;
        switch (c.runner) {
            case Runner::DummyDisplay: run = runOnDummyDisplay(folder, c.unprivileged); break;
            case Runner::Capture: run = runInCapture(folder, c.unprivileged); break;
            case Runner::XServer: run = runInXServer(folder, *x); break;
        }
        ASSERT_TRUE(run.status.has_value()) << "the run did not end; it wrote: " << run.output;

        if (c.message != nullptr) {
            EXPECT_EQ(*run.status, 255);
            EXPECT_TRUE(std::regex_match(run.output, reportOf(c.message)))
                << "expected the report of \"" << c.message << "\", got: " << run.output;
            EXPECT_FALSE(folder.gameStarted());
            ASSERT_NE(c.problem, nullptr);
            expectCauseLine(run.errors, fileOf(c.name), c.problem, folder.path());
        } else if (c.runner == Runner::Capture) {
            EXPECT_EQ(*run.status, 0) << run.output;
            EXPECT_EQ(run.output, "hand-off: ./ruk\n");
        } else {
            EXPECT_EQ(*run.status, 0) << run.output;
            EXPECT_TRUE(folder.gameStarted());
        }

        const FileState settingsAfter = fileState(folder / introfolder::settings);
        if (settingsBefore.exists) {
            EXPECT_TRUE(settingsAfter == settingsBefore) << "\"ruk.set\" was changed";
        } else {
            // The one thing the intro may write: an empty "ruk.set" where there was none.
            EXPECT_TRUE(settingsAfter.exists && !settingsAfter.directory && settingsAfter.bytes.empty());
        }
    }
};

std::string caseName(const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; }

class BadInputOnDummyDisplay : public BadInputRun {};
class BadInputInCapture : public BadInputRun {};
class BadInputOnXvfb : public BadInputRun {};

TEST_P(BadInputOnDummyDisplay, EndsWithItsReport) { runCase(); }
TEST_P(BadInputInCapture, EndsWithItsReportOrHandsOver) { runCase(); }
TEST_P(BadInputOnXvfb, EndsWithItsReportOrStartsTheGame) { runCase(); }

std::vector<BadInput> joined(std::vector<BadInput> a, const std::vector<BadInput>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `zarizuda-assets check` on the same folders: the intro's own message where the intro stops, the
// summary where it reaches the hand-off, and nothing written, not even an empty "ruk.set".
class BadInputChecked : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputChecked, SaysWhatTheIntroWouldSayAndWritesNothing) {
    const BadInput& c = GetParam();
    if (!builtDataAvailable()) GTEST_SKIP() << "no built data";
    IntroFolder folder;
    c.prepare(folder);
    std::vector<FileState> before;
    for (const char* name :
         {introfolder::font, introfolder::picture, introfolder::settings, introfolder::game})
        before.push_back(fileState(folder / name));

    Command command{builtProgram("zarizuda-assets"), {"check", folder.path().string()}};
    if (c.unprivileged) command = withoutRootsRights(folder, command);
    const ChildResult run = runChild(command.program, command.arguments, {.directory = folder.path()}, 60s);
    ASSERT_TRUE(run.status.has_value());

    if (c.message != nullptr) {
        EXPECT_EQ(*run.status, 1) << run.output;
        EXPECT_NE(run.output.find("(the intro stops with \"" + std::string(c.message) + "\""),
                  std::string::npos)
            << "expected \"" << c.message << "\", got: " << run.output;
    } else {
        EXPECT_EQ(*run.status, 0) << run.output;
        EXPECT_NE(run.output.find("the intro runs to the hand-off of ./ruk\n"), std::string::npos)
            << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1)
            << "one summary line: " << run.output;
    }
    std::vector<FileState> after;
    for (const char* name :
         {introfolder::font, introfolder::picture, introfolder::settings, introfolder::game})
        after.push_back(fileState(folder / name));
    EXPECT_TRUE(after == before) << "check changed the folder";
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputChecked,
                         ::testing::ValuesIn(joined(joined(joined(fontCases(), settingsCases()),
                                                           joined(zeroSettingCases(), pictureCases())),
                                                    gameCases())),
                         caseName);

INSTANTIATE_TEST_SUITE_P(Files, BadInputOnDummyDisplay,
                         ::testing::ValuesIn(joined(fontCases(), settingsCases())), caseName);
INSTANTIATE_TEST_SUITE_P(Files, BadInputInCapture,
                         ::testing::ValuesIn(joined(zeroSettingCases(), pictureCases())), caseName);
INSTANTIATE_TEST_SUITE_P(Files, BadInputOnXvfb, ::testing::ValuesIn(gameCases()), caseName);

}  // namespace
