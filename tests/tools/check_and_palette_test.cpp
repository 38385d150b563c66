// zarizuda-assets check on whole folders, the palette files, and the path from any picture to
// the intro's picture through a palette.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "asset_tool_runner.h"
#include "png_fixture.h"
#include "support/kernel_exec.h"
#include "support/layout_reference.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

// The build's demo folder: our font and picture, a ruk.set of 500 and a stand-in game.
fs::path demoFolder() { return builtDataDirectory().parent_path() / "demo"; }

// Gives a test its own copy of the demo folder, so that it can remove or replace files without
// touching the build's folder, which other tests read.
void copyDemo(const TemporaryDirectory& dir) {
    for (const auto& entry : fs::directory_iterator(demoFolder()))
        fs::copy(entry.path(), dir / entry.path().filename().string());
}

TEST(AssetCheck, OurDemoFolderRunsToTheHandOff) {
    const ToolRun run = runAssets({"check", demoFolder().string()});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    // The whole text is compared, so a change to the wording or to the counts drawn from the
    // setting (500 gives 100 stars and 100 dots) has to be made here too.
    EXPECT_EQ(
        run.output,
        "obli.fnt 8 x 16 glyphs, ruk.set setting 500: 100 stars and 100 dots, mermer.bsv 320 x 240 picture, "
        "the credits and the tune built into this zarizuda-assets; the intro runs to the hand-off of "
        "./ruk\n");
    EXPECT_TRUE(run.errors.empty()) << run.errors;
}

TEST(AssetCheck, AMissingSettingsFileWouldBeCreatedEmpty) {
    const TemporaryDirectory dir;
    copyDemo(dir);
    fs::remove(dir / "ruk.set");
    const ToolRun run = runAssets({"check", dir.path().string()});
    // A missing settings file is reported but is no problem: the status stays 0, unlike the
    // dangling link in the next test.
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("ruk.set missing, would be created empty: setting 0, no stars and no dots"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(dir / "ruk.set")) << "check never writes";
}

TEST(AssetCheck, ADanglingSettingsLinkIsAProblemNotAWait) {
    const TemporaryDirectory dir;
    copyDemo(dir);
    fs::remove(dir / "ruk.set");
    // A relative link target is resolved from the link's own folder, which has no "nowhere" in it,
    // so the link exists while its file does not.
    fs::create_symlink("nowhere/ruk.set", dir / "ruk.set");
    // Bounded: the intro's own read of such a link never returns.
    const ToolRun run = runProgram(
        "/usr/bin/timeout", {"20", (builtDataDirectory().parent_path() / "bin" / "zarizuda-assets").string(),
                             "check", dir.path().string()});
    // timeout itself exits with 124 when the 20 seconds run out, so a 1 here shows that the check
    // came to its own end.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.output.find("ruk.set: is a link to a file that does not exist"), std::string::npos)
        << run.output;
}

// The folder checked with a maker's own credits and tune in place of those built into the tool:
// what the maker's intro would meet, and whose sources the check drew and played.
TEST(AssetCheck, DrawsAndPlaysTheSourcesItIsGiven) {
    const TemporaryDirectory dir;
    copyDemo(dir);
    // The 70 letters z make the one credit line at which the check must say that the intro stops.
    dir.write("c.txt", "Mavrik, " + std::string(70, 'z') + ", .end.\n");
    std::string phrase;
    // Twenty notes in phrase 3 are what the check must report as 40 entries, two for each note.
    // The other phrases hold a single note, so only the third can be named.
    for (int i = 0; i < 20; ++i) phrase += "c16";
    dir.write("t.txt", "phrase 1: mb c\nphrase 2: mb c\nphrase 3: mb " + phrase + "\nphrase 4: mb c\n");
    const std::string c = (dir / "c.txt").string();
    const std::string t = (dir / "t.txt").string();
    // The cases take the built-in sources, each option alone and then both together. They also
    // cover both spellings, the value as its own argument and after an equals sign. With both
    // given, both problems must appear in one run.
    const struct {
        std::vector<std::string> options;
        int status;
        std::vector<std::string> said;
    } cases[] = {
        {{}, 0, {"the credits and the tune built into this zarizuda-assets; the intro runs"}},
        {{"--credits", c}, 1, {"(the intro stops with \"Illegal function call\" at the credit line \"zzz"}},
        {{"--tune", t}, 1, {"phrase 3 queues 40 entries"}},
        {{"--credits=" + c, "--tune=" + t}, 1, {"at the credit line \"zzz", "phrase 3 queues 40 entries"}},
    };
    for (const auto& each : cases) {
        std::vector<std::string> arguments = {"check", dir.path().string()};
        arguments.insert(arguments.end(), each.options.begin(), each.options.end());
        const ToolRun run = runAssets(arguments);
        EXPECT_EQ(run.exitStatus, each.status) << run.output << run.errors;
        for (const std::string& words : each.said)
            EXPECT_NE(run.output.find(words), std::string::npos) << run.output;
    }
    // With the two files gone, the same options must fail; falling back to the built-in credits
    // and tune would give 0, as in the first case.
    fs::remove(dir / "c.txt");
    fs::remove(dir / "t.txt");
    const ToolRun run = runAssets({"check", dir.path().string(), "--credits", c, "--tune", t});
    EXPECT_EQ(run.exitStatus, 1);
}

// A script saved with Windows line ends: the carriage return is named, and written as "\r" so
// that a terminal shows the whole line.
TEST(AssetCheck, AScriptWithWindowsLineEndsIsNamedForItsCarriageReturn) {
    const TemporaryDirectory dir;
    copyDemo(dir);
    fs::remove(dir / "ruk");
    dir.write("ruk", std::string("#!/bin/sh\r\necho started\r\n"));
    // The script has to be executable, so that its line end is the only thing wrong with it.
    fs::permissions(dir / "ruk", fs::perms::owner_all);
    const ToolRun run = runAssets({"check", dir.path().string()});
    EXPECT_EQ(run.exitStatus, 1);
    // A raw carriage return would send the terminal's cursor back to the start of the line, and
    // the text after it would cover the text before.
    EXPECT_EQ(run.output.find('\r'), std::string::npos) << run.output;
    // In these literals a doubled backslash stands for one, so the output shows a backslash and
    // the letter r. The kernel takes the carriage return as part of the interpreter's name, which
    // is why /bin/sh is not found.
    EXPECT_NE(
        run.output.find("ruk: is a script whose #! line ends in a carriage return (Windows line ends), so "
                        "it names /bin/sh\\r, which does not exist; save it with Unix line ends: sed -i "
                        "'s/\\r$//' "),
        std::string::npos)
        << run.output;
}

TEST(AssetCheck, AFontOfThreeGlyphsStopsTheIntroAtTheFirstCredit) {
    const TemporaryDirectory dir;
    copyDemo(dir);
    const std::vector<std::uint8_t> font = dir.read("obli.fnt");
    const std::vector<std::uint8_t> data = reference::memoryImageData(font);
    // Cuts the data after three glyphs: 4 * (3 * 68 + 4) = 832 bytes, by the same sum that gives
    // 1772 elements for 26 glyphs.
    std::vector<std::uint8_t> three(data.begin(), data.begin() + 4 * (3 * 68 + 4));
    // Element 3 holds the number of glyphs and must agree with the shortened data. memoryImage
    // then wraps the result as a file again.
    reference::putLeFloat(three, reference::elementOffset(3), 3.0f);
    dir.write("obli.fnt", reference::memoryImage(three));
    const ToolRun run = runAssets({"check", dir.path().string()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(
        run.output,
        "obli.fnt: holds 3 glyphs, but the credits need all 26 letters A to Z; add the missing "
        "letters up to Z (the intro stops with \"Illegal function call\" at the credit line \"Mavrik\")\n");
}

TEST(AssetCheck, EveryProblemIsSaidInTheIntrosOrder) {
    const TemporaryDirectory dir;
    copyDemo(dir);
    // A font height of 23 means cells of 24 rows, eight more than the 16 rows of the credit band,
    // 233 to 248. All 26 letters are there, so height is the font's only problem.
    dir.write("obli.fnt", reference::memoryImage(reference::FontData::solidGlyphs(7, 23, 26, 9).bytes()));
    fs::remove(dir / "mermer.bsv");
    const ToolRun run = runAssets({"check", dir.path().string()});
    EXPECT_EQ(run.exitStatus, 1);
    // The font's problem must not end the check: the missing picture is still reported, and after
    // it, as the intro meets them in that order.
    EXPECT_EQ(run.output,
              "obli.fnt: glyph A is 24 rows high and reaches below the credit band (rows 233 to 248), where "
              "nothing erases "
              "it; make the cells at most 16 rows high (font height 15) (the intro runs, but those rows pile "
              "up on the star "
              "field)\n"
              "mermer.bsv: no such file; put the picture there (the intro stops with \"File not found\" when "
              "it loads the "
              "picture, after the star scene)\n");
}

// The folder's check says of the game what the kernel's exec does with it: "runs to the hand-off"
// (and 0) only for a game that exec starts.
struct GameFolder {
    // This becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Called on a copy of the demo folder from which ruk has been removed; it has to write a new
    // ruk and whatever that needs.
    void (*make)(const TemporaryDirectory& dir);
};
// gtest finds this by argument-dependent lookup and prints the case by name in its messages,
// instead of dumping the struct's bytes.
void PrintTo(const GameFolder& c, std::ostream* out) { *out << c.name; }

void writeProgram(const TemporaryDirectory& dir, const std::string& name, const std::string& text) {
    dir.write(name, text);
    // exec refuses a file without an execute bit. Setting the bits here leaves the #! line to
    // decide whether a case starts.
    fs::permissions(dir / name, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
}

const GameFolder gameFolders[] = {
    {"InterpreterRunByAMissingInterpreter",
     [](const TemporaryDirectory& dir) {
         // The interpreter named here is itself a script, so the kernel has to follow a second #!
         // line. It is that second line which differs between this case and the next.
         writeProgram(dir, "ruk", "#!" + (dir / "shell").string() + "\n");
         writeProgram(dir, "shell", "#!/nonexistent/interpreter\n");
     }},
    {"InterpreterRunByAShell",
     [](const TemporaryDirectory& dir) {
         writeProgram(dir, "ruk", "#!" + (dir / "shell").string() + "\n");
         writeProgram(dir, "shell", "#!/bin/sh\n");
     }},
    {"LongArgumentsAfterTheInterpreter",
     [](const TemporaryDirectory& dir) {
         // Linux looks at only the first 256 bytes of a script for its #! line, and this line is
         // longer. The interpreter's name ends at the space after /bin/sh, well inside that part;
         // only the argument runs past it.
         writeProgram(dir, "ruk", "#!/bin/sh -e" + std::string(300, 'x') + "\n");
     }},
};

class AssetCheckOfTheGame : public ::testing::TestWithParam<GameFolder> {};

TEST_P(AssetCheckOfTheGame, AgreesWithTheKernelsExec) {
    const TemporaryDirectory dir;
    copyDemo(dir);
    fs::remove(dir / "ruk");
    GetParam().make(dir);
    // The expected answer is not in the table but comes from the kernel the test runs on, so the
    // check is held to what exec really does there.
    const bool kernelStarts = !kernelRefusal(dir.path(), "./ruk");
    const ToolRun run = runAssets({"check", dir.path().string()});
    const bool toTheHandOff = run.output.find("the intro runs to the hand-off") != std::string::npos;
    EXPECT_EQ(toTheHandOff, kernelStarts) << run.output;
    EXPECT_EQ(run.exitStatus, kernelStarts ? 0 : 1) << run.output;
    // A refusal must also be put down to the game: status 1 alone could come from a problem with
    // another file in the folder.
    if (!kernelStarts) {
        EXPECT_NE(run.output.find("ruk: "), std::string::npos) << run.output;
    }
}

// The last argument names each test after its case, such as
// Games/AssetCheckOfTheGame.AgreesWithTheKernelsExec/InterpreterRunByAShell, instead of by a
// number.
INSTANTIATE_TEST_SUITE_P(Games, AssetCheckOfTheGame, ::testing::ValuesIn(gameFolders),
                         [](const auto& test) { return std::string(test.param.name); });

// The full gradient, and the one a photograph is mapped onto: the same without black.
TEST(AssetPalette, GimpPaletteListsTheAttributes) {
    std::vector<Colour> withoutBlack = gradientColours();
    // Black is the last colour of the gradient, so dropping the last entry leaves the others at
    // their places.
    withoutBlack.pop_back();
    const struct {
        const char* name;
        std::vector<Colour> colours;
    } cases[] = {{"gradient", gradientColours()}, {"gradient-no-black", withoutBlack}};
    for (const auto& c : cases) {
        const TemporaryDirectory dir;
        const ToolRun run = runAssets({"palette", c.name, (dir / "palette.gpl").string()});
        ASSERT_EQ(run.exitStatus, 0) << run.errors;
        const std::vector<std::uint8_t> bytes = dir.read("palette.gpl");
        std::istringstream text(std::string(bytes.begin(), bytes.end()));
        std::string line;
        std::getline(text, line);
        EXPECT_EQ(line, "GIMP Palette");
        std::vector<Colour> colours;
        while (std::getline(text, line)) {
            std::istringstream fields(line);
            int red = 0;
            int green = 0;
            int blue = 0;
            // Only lines that begin with three numbers are colours. Other header lines and
            // comments fail to parse and are passed over, and a colour's name after the numbers is
            // ignored.
            if (fields >> red >> green >> blue)
                colours.push_back({static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                   static_cast<std::uint8_t>(blue)});
        }
        // Comparing the vectors checks the order as well as the colours, since a colour's place in
        // the list is its attribute.
        EXPECT_EQ(colours, c.colours) << c.name;
    }
}

TEST(AssetPalette, SwatchHasOneSquarePerAttribute) {
    const TemporaryDirectory dir;
    ASSERT_EQ(runAssets({"palette", "stars", (dir / "stars.png").string()}).exitStatus, 0);
    const auto swatch = readPng(dir / "stars.png");
    ASSERT_TRUE(swatch.has_value());
    ASSERT_EQ(swatch->width, 256);
    ASSERT_EQ(swatch->height, 16);
    ASSERT_EQ(swatch->palette.size(), 16u);
    EXPECT_EQ(swatch->palette[9], (Colour{0, eightBit(50), 255})) << "the upper letter tone";
    // Samples one point inside each 16-pixel square: for i = 3 that is x = 55, in the square from
    // 48 to 63. The pixel's index must be the attribute, not just some entry of the same colour.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(swatch->index(16 * i + 7, 9), i);
}

// An editor may order the palette as it likes: with --palette, colours pick the attributes.
TEST(AssetPalette, Png2BsvMapsColoursOntoTheNamedPalette) {
    const TemporaryDirectory dir;
    // In the reversed palette index i has the colour of attribute 15 - i, so the pixels 0, 1, 14,
    // 15 must come out as 15, 14, 1, 0. A converter that copied the indices would leave them as
    // they are.
    std::vector<Colour> reversed = gradientColours();
    std::reverse(reversed.begin(), reversed.end());
    writeIndexedPng(dir / "in.png", 4, 1, 8, reversed, {0, 1, 14, 15});
    const ToolRun run = runAssets(
        {"png2bsv", (dir / "in.png").string(), (dir / "out.bsv").string(), "--palette", "gradient"});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(reference::memoryImageData(dir.read("out.bsv")), reference::imageBlock(4, 1, {15, 14, 1, 0}));
}

// The README's path: a photograph remapped by ImageMagick onto the gradient swatch, then made
// into the intro's picture, which the intro then takes.
TEST(AssetPalette, APhotographRemappedOntoTheGradientBecomesThePicture) {
    // The shell's status is 0 only when convert exists and runs; without it the test is skipped,
    // not failed.
    if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    const TemporaryDirectory dir;
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The three ramps stay within a byte over the 32 by 24 pixels: red reaches 248, green
            // 230, and blue falls from 200 to 76.
            rgb.push_back(static_cast<std::uint8_t>(x * 8));
            rgb.push_back(static_cast<std::uint8_t>(y * 10));
            rgb.push_back(static_cast<std::uint8_t>(200 - x * 4));
        }
    }
    writeRgbPng(dir / "photo.png", 32, 24, rgb);
    // Given a .png name, the palette command writes a swatch image, which convert can take its
    // colours from.
    ASSERT_EQ(runAssets({"palette", "gradient", (dir / "gradient.png").string()}).exitStatus, 0);
    // PNG8 makes convert write an indexed file. Its palette need not keep the gradient's order, so
    // the next step passes --palette to match by colour.
    const std::string remap =
        "cd '" + dir.path().string() + "' && convert photo.png -remap gradient.png PNG8:picture.png";
    ASSERT_EQ(std::system(remap.c_str()), 0);
    const ToolRun toPicture = runAssets(
        {"png2bsv", (dir / "picture.png").string(), (dir / "mermer.bsv").string(), "--palette", "gradient"});
    ASSERT_EQ(toPicture.exitStatus, 0) << toPicture.errors;
    const ToolRun preview =
        runAssets({"bsv2png", (dir / "mermer.bsv").string(), (dir / "preview.png").string()});
    ASSERT_EQ(preview.exitStatus, 0) << preview.errors;
    const auto shown = readPng(dir / "preview.png");
    const auto remapped = readPng(dir / "picture.png");
    ASSERT_TRUE(shown && remapped);
    ASSERT_EQ(shown->width, 32);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Colours are compared and not indices, because the two files may hold the same
            // colours in a different order.
            ASSERT_EQ(shown->palette[shown->index(x, y)], remapped->palette[remapped->index(x, y)])
                << x << "," << y;
        }
    }
}

}  // namespace
