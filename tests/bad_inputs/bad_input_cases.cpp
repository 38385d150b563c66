/*
 * Lists damaged or odd input files for the intro and provides the ways to run it on them. A case
 * joins a Runner, a Preparation that alters an IntroFolder, and the error message and piece of
 * text expected, with nullptr where no error is expected. Preparations make their bytes only when
 * called on a folder, so building the lists reads no data file. The run functions start a program
 * with that folder as its working directory and return its result, going through
 * withoutRootsRights when an ordinary user's rights are asked for.
 */
#include "bad_input_cases.h"

#include <chrono>
#include <limits>

#include <unistd.h>

#include "support/layout_reference.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<unsigned char>;

// GoogleTest looks for a PrintTo beside the type, so a failing case is shown by its name and not
// as raw bytes.
void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }

namespace {

// ---- Building the files -------------------------------------------------------------------

constexpr std::size_t headerSize = reference::memoryImageHeaderSize;

// Cutting the finished file leaves the length in its header as it was, so the file ends before its
// stated data.
Bytes firstBytes(Bytes bytes, std::size_t count) {
    bytes.resize(count);
    return bytes;
}

Bytes withFirstByte(Bytes bytes, unsigned char value) {
    bytes.at(0) = value;
    return bytes;
}

// Font element k (from 1) of a font file set to value.
Bytes withFontElement(Bytes font, int element, float value) {
    // elementOffset counts from the start of the data, so the file's own header is added here;
    // fontOfGlyphs works on the bare data and adds nothing.
    reference::putLeFloat(font, headerSize + reference::elementOffset(element), value);
    return font;
}

// Our font cut to its first glyphCount glyphs, with a header that says so.
Bytes fontOfGlyphs(int glyphCount) {
    // For 12 glyphs this keeps 12 * 68 + 4 = 820 elements, 3280 bytes. Glyph 13 would start at 13
    // * 68 - 68 + 4 = 820, the last element, so BitmapFont::holds accepts it and the stop comes
    // from the put, whose cause explainGlyphStop replaces because 13 is past the count.
    Bytes data = reference::memoryImageData(builtDataFile(introfolder::font));
    // Elements 1 to count * stride + 4 of our glyphs, 7 wide and 15 high, four bytes each.
    data.resize(4 * static_cast<std::size_t>(glyphCount * reference::glyphStride(7, 15) + 4));
    reference::putLeFloat(data, reference::elementOffset(3), static_cast<float>(glyphCount));
    return reference::memoryImage(data);
}

// Inside fontCases and pictureCases a using declaration makes the plain name mean the one from
// introfolder, so these builders are reached as ::font and ::picture.
Bytes font() { return builtDataFile(introfolder::font); }
Bytes picture() { return builtDataFile(introfolder::picture); }

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// The lambda keeps the name as a pointer, so the characters must outlive the case, as a constant's
// do.
Preparation writing(const char* name, std::function<Bytes()> bytes) {
    return [name, bytes](const IntroFolder& folder) { folder.write(name, bytes()); };
}
Preparation removing(const char* name) {
    return [name](const IntroFolder& folder) { fs::remove(folder / name); };
}
Preparation directoryFor(const char* name) {
    return [name](const IntroFolder& folder) { folder.replaceByDirectory(name); };
}
// Mode bits do not hold root back, so as root this has no effect unless the program runs through
// withoutRootsRights.
Preparation unreadable(const char* name) {
    return [name](const IntroFolder& folder) { fs::permissions(folder / name, fs::perms::none); };
}
Preparation game(const std::string& text, fs::perms mode) {
    return [text, mode](const IntroFolder& folder) {
        // Opening for writing would follow a link and overwrite what it leads to; with the entry
        // removed first, the file is made anew.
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

// Modes 750 and 640. On Linux even root cannot execute a file with no execute bit at all, so the
// second is refused for root too.
const fs::perms executable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
const fs::perms notExecutable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

}  // namespace

// The numbers in these cases follow from 68 elements a glyph. Our 26 glyphs fill 26 * 68 + 4 =
// 1772 elements, 7088 bytes; with the count set to 1 the array has 72 elements, 288 bytes. A count
// of 300 gives 20404, which still fits 16 bits, so reallocate refuses it, while 1e9 already
// overflows in the rounding. Count -1 gives -64, and width -9 makes floorToInt(-1 / 8) = -1 and a
// stride of -60, so both upper bounds end below 1.
std::vector<BadInput> fontCases() {
    using introfolder::font;
    // In FontOfZeroLength the stride is floorToInt(8 / 8) * 1 * 4 + 4 = 8 and the array has 4
    // elements, so glyph 13, at element 13 * 8 - 8 + 4 = 100, lies outside it and holds refuses
    // it.
    const Runner r = Runner::DummyDisplay;
    return {
        {"FontMissing", r, removing(font), fileNotFound, "no such file"},
        {"FontEmpty", r, writing(font, [] { return Bytes{}; }), badFileMode, "is empty"},
        {"FontOneByte", r, writing(font, [] { return Bytes{reference::memoryImageIdentifier}; }), badFileMode,
         "ends inside its 7-byte header"},
        {"FontWrongIdentifier", r, writing(font, [] { return withFirstByte(::font(), 0xFE); }), badFileMode,
         "is not a memory-image file"},
        {"FontHeaderOnly", r, writing(font, [] { return firstBytes(::font(), headerSize); }), badFileMode,
         "ends before the "},
        {"FontLengthPastTheEnd", r, writing(font, [] { return firstBytes(::font(), ::font().size() - 100); }),
         badFileMode, "ends before the "},
        // The first load goes into 60000 bytes: a longer file is refused before anything is written.
        {"FontLengthPastTheBuffer", r, writing(font, [] { return reference::memoryImage(Bytes(60004, 0)); }),
         badFileMode, "says it holds 60004 bytes, more than the 60000 the intro reads it into"},
        // The second load goes into the array its header sizes: one glyph's worth.
        {"FontLongerThanItsHeaderSays", r, writing(font, [] { return withFontElement(::font(), 3, 1.0f); }),
         badFileMode, "says it holds 7088 bytes, more than the 288 the intro reads it into"},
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
        {"FontOfZeroLength", r, writing(font, [] { return reference::memoryImage(Bytes{}); }), illegalCall,
         "holds 0 glyphs, but the credits need all 26 letters A to Z"},
        {"FontIsADirectory", r, directoryFor(font), accessError, "is a folder, not a file"},
        {"FontUnreadable", r, unreadable(font), accessError, "this user may not read it", true},
    };
}

// A 16-bit integer ends at -32768 and 32767, so 40000 and -40000 miss it on either side, though
// both are ordinary floats; NaN and the infinities have no integer at all.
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

// Settings files that are missing or stop before record 25 is whole; the run is to go on without
// an error. At four bytes a record, record 25 takes bytes 96 to 99, so the files of 0, 1 and 3
// bytes hold none of it.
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
                     // Index 96 is the low byte of record 25. With the other bytes zero, 0x7F is
                     // 127 steps of the smallest float, about 1.8e-43; the two bytes of 0xFF in
                     // the next case make about 9.2e-41.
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

// A block holds a 4-byte header, then for each row four planes of whole bytes: 440 x 380 is 4 + 55
// * 4 * 380 = 83604 bytes. The blocks of 441 x 1 and 8 x 381 each pass one screen limit by one and
// stay far below the buffer's size, so the size cannot be what stops them.
std::vector<BadInput> pictureCases() {
    using introfolder::picture;
    const Runner r = Runner::Capture;
    // The stated size and the number of data bytes are set apart, so a header can claim more
    // pixels than the file holds. The block's own 4-byte header counts too, hence 40001 - 4 for a
    // total of 40001.
    const auto block = [](std::uint16_t w, std::uint16_t h, std::size_t data) {
        return writing(introfolder::picture,
                       [w, h, data] { return reference::memoryImage(reference::blockOfZeros(w, h, data)); });
    };
    return {
        {"PictureMissing", r, removing(picture), fileNotFound, "no such file"},
        {"PictureEmpty", r, writing(picture, [] { return Bytes{}; }), badFileMode, "is empty"},
        {"PictureOneByte", r, writing(picture, [] { return Bytes{reference::memoryImageIdentifier}; }),
         badFileMode, "ends inside its 7-byte header"},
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
        {"PictureTooWide", r, block(441, 1, reference::planeBytes(441, 1)), illegalCall,
         "holds a picture 441 pixels wide, too wide: at column 200 the screen takes at most 440"},
        {"PictureTooHigh", r, block(8, 381, reference::planeBytes(8, 381)), illegalCall,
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

// The script in GameNotExecutable lacks only the mode to run. The one in GameNotAProgram has the
// mode but no #! line, which the kernel needs to start a script, though a shell would run it all
// the same. Either would leave game-started in its working directory if it ran.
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

namespace {

std::string programIn(const std::string& programs, const std::string& name) {
    return programs.empty() ? builtProgram(name) : programs + "/" + name;
}

}  // namespace

// File modes do not bind root, so a test run as root would read the unreadable files. The command
// is then wrapped in setpriv, which gives up root's user, group and extra groups before it starts
// the program; any other user gets the command back unchanged.
Command withoutRootsRights(const IntroFolder& folder, Command command) {
    if (::geteuid() != 0) return command;
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    std::vector<std::string> arguments = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                          command.program};
    arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
    return {"/usr/bin/setpriv", arguments};
}

ChildResult runOnDummyDisplay(const IntroFolder& folder, bool unprivileged, const std::string& programs) {
    Command command{programIn(programs, "zarizuda"), {}};
    if (unprivileged) command = withoutRootsRights(folder, command);
    return runChild(command.program, command.arguments,
                    {.directory = folder.path(),
                     .environment = dummyDrivers(),
                     .unset = displayVariables(),
                     .captureErrors = true},
                    30s);
}

ChildResult runInCapture(const IntroFolder& folder, bool unprivileged, const std::string& programs) {
    Command command{programIn(programs, "zarizuda-capture"),
                    {"--dir", folder.path().string(), "--keys", "2,4", "--clock", "43200"}};
    if (unprivileged) command = withoutRootsRights(folder, command);
    return runChild(
        command.program, command.arguments,
        {.directory = folder.path(), .environment = {}, .unset = displayVariables(), .captureErrors = true},
        60s);
}

ChildResult runOnVirtualTime(const IntroFolder& folder, bool unprivileged, const std::string& programs) {
    Command command{programIn(programs, "zarizuda-virtual-time"), {}};
    if (unprivileged) command = withoutRootsRights(folder, command);
    return runChild(
        command.program, command.arguments,
        {.directory = folder.path(), .environment = {}, .unset = displayVariables(), .captureErrors = true},
        60s);
}

ChildResult runInXServer(const IntroFolder& folder, const XvfbServer& x, bool unprivileged,
                         const std::string& programs) {
    Command command{programIn(programs, "zarizuda"), {}};
    if (unprivileged) command = withoutRootsRights(folder, command);
    // A ChildProcess and not runChild, because keys have to be pressed while the program is
    // running.
    ChildProcess intro(command.program, command.arguments,
                       {.directory = folder.path(),
                        .environment = {{"DISPLAY", x.display()}, {"SDL_AUDIODRIVER", "dummy"}},
                        .unset = displayVariables(),
                        .captureErrors = true});
    ChildResult result;
    if (const auto window = x.findWindow("zarizuda", 60000)) {
        // A key a second until the run ends: one ends the star scene, the next the orbit scene,
        // and a key lost while a loaded machine maps the window is simply pressed again. A key
        // after the window has gone (the picture failed) finds nothing to press.
        for (int second = 0; second < 30 && !result.status; ++second) {
            x.pressKey(*window, "space");
            // The wait both paces the keys and notices the end: status stays empty while the intro
            // is still running, and once it is set the loop stops before the next key.
            result.status = intro.waitFor(1s);
        }
    }
    // Reached without a status when no window came up or thirty keys were not enough; if this wait
    // runs out too, status stays empty for the caller to see.
    if (!result.status) result.status = intro.waitFor(30s);
    result.output = intro.output();
    result.errors = intro.errors();
    return result;
}
