// The credits come from a source the build compiles in: a capture tool built from a changed
// source shows the changed line in its frames where ours shows our own, glyph for glyph as the
// intro's renderer draws it in our font.

#include <gtest/gtest.h>

#include <memory>

#include "capture/capture_rig.h"
#include "display/display_surface.h"
#include "effects/scene_constants.h"
#include "support/png_reader.h"
#include "text/bitmap_font.h"
#include "text/text_line_renderer.h"

namespace {

// A tick of the first second's end, when the first item of the credits is shown.
constexpr int firstCreditTick = 70;

bool isGlyphAttribute(int attribute) { return attribute == 9 || attribute == 12; }
bool isStarAttribute(int attribute) { return attribute >= 6 && attribute <= 8; }

// The band's pixels where a glyph of the line lies, drawn by the renderer on its own.
std::vector<bool> glyphsOfLine(const std::string& text) {
    const auto surface = std::make_unique<DisplaySurface>();
    const BitmapFont font =
        loadFont((std::filesystem::path(std::getenv("ZARIZUDA_DATA_DIR")) / "obli.fnt").string());
    drawCentredLine(*surface, font, text, creditLineTop);
    std::vector<bool> glyphs;
    for (int y = creditBandTop; y <= creditBandBottom; ++y)
        for (int x = 0; x < DisplaySurface::width; ++x)
            glyphs.push_back(isGlyphAttribute(surface->attributeAt(x, y)));
    return glyphs;
}

// Band pixels that disagree with the line drawn alone. A star passing over a glyph is no
// disagreement; where a star moved on, its erasing leaves a black pixel in a glyph, which the
// comparison allows a few of.
constexpr int pixelsStarsMayErase = 4;
int pixelsOtherThan(const DecodedFrame& frame, const std::vector<bool>& glyphs) {
    int differing = 0;
    std::size_t i = 0;
    for (int y = creditBandTop; y <= creditBandBottom; ++y)
        for (int x = 0; x < frame.width; ++x, ++i) {
            const int attribute = frame.at(x, y);
            if (isGlyphAttribute(attribute) != glyphs[i] && !(glyphs[i] && isStarAttribute(attribute)))
                ++differing;
        }
    return differing;
}

std::optional<DecodedFrame> firstCreditFrame(const CaptureRig& rig) {
    const ChildResult result =
        rig.capture({"--clock", "43200", "--until", std::to_string(firstCreditTick), "--frames", "frames"});
    EXPECT_EQ(result.status, 0) << result.output;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", firstCreditTick);
    return readFrameFile(rig.top() / "frames" / name);
}

TEST(ChangedCredits, TheChangedFirstLineShowsWhereOursShowsOurs) {
    const CaptureRig ours;
    const CaptureRig changed("zarizuda-capture-changed-credits");
    if (!ours.ready()) GTEST_SKIP() << ours.missing();
    if (!changed.ready()) GTEST_SKIP() << changed.missing();
    const auto ourFrame = firstCreditFrame(ours);
    const auto changedFrame = firstCreditFrame(changed);
    ASSERT_TRUE(ourFrame && changedFrame);

    const std::vector<bool> ourLine = glyphsOfLine("Mavrik");
    const std::vector<bool> changedLine = glyphsOfLine("Zeynep was here");
    EXPECT_LE(pixelsOtherThan(*ourFrame, ourLine), pixelsStarsMayErase);
    EXPECT_LE(pixelsOtherThan(*changedFrame, changedLine), pixelsStarsMayErase);
    EXPECT_GT(pixelsOtherThan(*changedFrame, ourLine), 100) << "the changed frame shows our line";
}

}  // namespace
