// Where the report says a failure happened: every failing step has its own location, and the same
// step always gives the same one, whatever failed in it. A file load, a block put on the surface, an
// allocation and the opening of the display are shared by several steps; each of them reports the step it was
// called from. The whole intro runs on the virtual platform, failing at one step per case.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "intro/intro_sequence.h"
#include "platform/virtual/virtual_platform.h"
#include "support/built_files.h"
#include "support/layout_reference.h"
#include "support/temporary_directory.h"
#include "support/text_pattern.h"

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

// The virtual platform, with a display that cannot be opened, or an allocation that fails as a
// given retrace tick begins.
class FailingPlatform : public VirtualPlatform {
public:
    FailingPlatform(bool noDisplay, std::int64_t outOfMemoryAtTick)
        : VirtualPlatform({.keyTicks = {300, 600}}),
          noDisplay_(noDisplay),
          outOfMemoryAt_(outOfMemoryAtTick) {}

    void openDisplay(DisplaySurface& surface) override {
        if (noDisplay_) throw DisplayUnavailable("No display: set DISPLAY, or SDL_VIDEODRIVER");
        VirtualPlatform::openDisplay(surface);
    }
    bool waitForRetrace(DisplaySurface& surface) override {
        if (tick() + 1 == outOfMemoryAt_) throw std::bad_alloc();
        return VirtualPlatform::waitForRetrace(surface);
    }

private:
    bool noDisplay_;
    std::int64_t outOfMemoryAt_;
};

Bytes builtFile(const char* name) { return builtDataFile(name); }

// Our font with every glyph's block 641 pixels wide: no glyph fits the surface anywhere.
Bytes fontOfTooWideGlyphs() {
    Bytes font = reference::memoryImageData(builtFile("obli.fnt"));
    const auto element = [&font](int k) { return reference::leFloatAt(font, reference::elementOffset(k)); };
    const int stride = reference::glyphStride(static_cast<int>(element(1)), static_cast<int>(element(2)));
    for (int k = 1; k <= static_cast<int>(element(3)); ++k)
        reference::putLe16(font, reference::glyphOffset(k, stride), 641);
    return reference::memoryImage(font);
}

// A picture of one row, 441 pixels wide: one column more than the surface has right of x 200.
Bytes pictureTooWide() {
    return reference::memoryImage(reference::blockOfZeros(441, 1, reference::planeBytes(441, 1)));
}

struct FailingStep {
    const char* name;
    const char* step;  // cases of the same step share one location
    std::function<void(TemporaryDirectory&)> prepare;
    const char* message;
    bool noDisplay = false;
    std::int64_t outOfMemoryAtTick = 0;
};

const FailingStep failingSteps[] = {
    {"NoDisplay", "opening the display", [](TemporaryDirectory&) {},
     "No display: set DISPLAY, or SDL_VIDEODRIVER", true},
    {"FontMissing", "loading the font", [](TemporaryDirectory& dir) { fs::remove(dir / "obli.fnt"); },
     "File not found"},
    {"FontTruncated", "loading the font",
     [](TemporaryDirectory& dir) { dir.write("obli.fnt", Bytes{reference::memoryImageIdentifier}); },
     "Bad file mode"},
    {"GlyphTooWide", "putting a glyph",
     [](TemporaryDirectory& dir) { dir.write("obli.fnt", fontOfTooWideGlyphs()); }, "Illegal function call"},
    {"OutOfMemoryInTheStarScene", "the star scene", [](TemporaryDirectory&) {}, "Out of memory", false, 100},
    {"PictureMissing", "loading the picture", [](TemporaryDirectory& dir) { fs::remove(dir / "mermer.bsv"); },
     "File not found"},
    {"PictureTruncated", "loading the picture",
     [](TemporaryDirectory& dir) {
         dir.write("mermer.bsv", Bytes{reference::memoryImageIdentifier, 0, 0});
     },
     "Bad file mode"},
    {"PictureTooWide", "putting the picture",
     [](TemporaryDirectory& dir) { dir.write("mermer.bsv", pictureTooWide()); }, "Illegal function call"},
    {"OutOfMemoryInTheOrbitScene", "the orbit scene", [](TemporaryDirectory&) {}, "Out of memory", false,
     400},
};

// Runs the intro with the step failing and returns the location its report names.
std::string locationOfTheReport(const FailingStep& step) {
    TemporaryDirectory dir;
    dir.write("obli.fnt", builtFile("obli.fnt"));
    dir.write("mermer.bsv", builtFile("mermer.bsv"));
    Bytes settings(100, 0);
    const float value = 500.0f;
    std::memcpy(&settings[96], &value, sizeof value);
    dir.write("ruk.set", settings);
    step.prepare(dir);

    FailingPlatform platform(step.noDisplay, step.outOfMemoryAtTick);
    int status = 0;
    {
        const CurrentDirectory inside(dir.path());
        const int file = ::open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int saved = ::dup(STDOUT_FILENO);
        ::dup2(file, STDOUT_FILENO);
        status = runIntroProgram(platform, {}, HandOffMode::Report);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ::close(file);
    }
    EXPECT_EQ(status, 255) << step.name;
    const auto bytes = dir.read("stdout");
    const std::string output(bytes.begin(), bytes.end());
    const auto match = text_pattern::groupsOfMatch(
        output, std::string("\r\n(.*) in module ZARIZUDA at address (") + text_pattern::address + ")\r\n");
    if (!match) {
        ADD_FAILURE() << step.name << ": no report, but: " << output;
        return "";
    }
    EXPECT_EQ((*match)[1], step.message) << step.name;
    return (*match)[2];
}

TEST(StepLocation, EveryFailingStepHasItsOwnLocationAndKeepsIt) {
    if (builtFile("obli.fnt").empty()) GTEST_SKIP() << "no built data";
    std::map<std::string, std::string> stepAt;      // location -> the step that gave it
    std::map<std::string, std::string> locationOf;  // step -> its location
    for (const FailingStep& c : failingSteps) {
        const std::string location = locationOfTheReport(c);
        EXPECT_EQ(locationOfTheReport(c), location) << c.name << " gave another location the second time";
        const auto known = locationOf.emplace(c.step, location).first;
        EXPECT_EQ(known->second, location)
            << c.name << ": another failure of " << c.step << " gave another location";
        const auto where = stepAt.emplace(location, c.step).first;
        EXPECT_EQ(where->second, c.step)
            << c.name << " (" << c.step << ") reports the location of " << where->second << ", " << location;
    }
}

}  // namespace
