// The cause of an error stop that does not carry one, read off what the run left behind: a step
// below the driver found the fault without knowing the file it came from.

#include <fstream>
#include <optional>

#include "display/picture_step.h"
#include "intro/error_report.h"
#include "intro/intro_sequence.h"
#include "intro/runtime.h"
#include "numeric/byte_order.h"
#include "numeric/file_causes.h"
#include "text/bitmap_font.h"

namespace {

constexpr const char* fontFile = "obli.fnt";
constexpr const char* makeFont = "make it again with zarizuda-assets font";
constexpr const char* makePicture = "make it again with zarizuda-assets png2bsv";
constexpr std::size_t imageFileHeader = 7;

bool fontLoaded(const BitmapFont& font) { return font.upperBound() > 1; }

// A picture that does not fit stops the run where it is put, so a buffer that holds one is the
// cause; the first limit it breaks is named.
std::optional<StopCause> pictureCause(const std::vector<std::uint8_t>& block) {
    if (block.size() < 4) return std::nullopt;
    const int w = byte_order::readLe16(block, 0);
    const int h = byte_order::readLe16(block, 2);
    const int widest = DisplaySurface::width - picturePosition.x;
    const int highest = DisplaySurface::height - picturePosition.y;
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    if (w < 1 || h < 1)
        return StopCause{pictureFileName, "holds a picture of " + size + " pixels, which is empty",
                         makePicture};
    if (w > widest)
        return StopCause{pictureFileName,
                         "holds a picture " + std::to_string(w) + " pixels wide, too wide: at column " +
                             std::to_string(picturePosition.x) + " the screen takes at most " +
                             std::to_string(widest),
                         makePicture};
    if (h > highest)
        return StopCause{pictureFileName,
                         "holds a picture " + std::to_string(h) + " rows high, too high: at row " +
                             std::to_string(picturePosition.y) + " the screen takes at most " +
                             std::to_string(highest),
                         makePicture};
    const std::size_t needed = static_cast<std::size_t>(h) * 4 * static_cast<std::size_t>((w + 7) / 8) + 4;
    if (needed <= pictureBufferBytes) return std::nullopt;
    return StopCause{pictureFileName,
                     "holds a picture of " + size + " pixels, whose " + std::to_string(needed) +
                         " bytes are more than the " + std::to_string(pictureBufferBytes) +
                         " the intro reads it into",
                     makePicture};
}

// The credits are drawn in letters A to Z, glyphs 1 to 26.
std::optional<StopCause> missingLetterCause(const BitmapFont& font) {
    const float stride = glyphStride(font.glyphWidth(), font.glyphHeight());
    if (font.holds(glyphStartElement(26.0f, stride))) return std::nullopt;
    return StopCause{
        fontFile,
        "holds " + shortNumber(font.glyphCount()) + " glyphs, but the credits need all 26 letters A to Z",
        makeFont};
}

// The font's header as the file holds it: the load that failed kept nothing of it.
std::optional<StopCause> fontHeaderCause(std::string_view message) {
    std::ifstream in(fontFile, std::ios::binary);
    std::vector<std::uint8_t> bytes(imageFileHeader + 12);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
    const std::string header =
        "its header's glyph width " + shortNumber(byte_order::readLeFloat(bytes, imageFileHeader)) +
        ", height " + shortNumber(byte_order::readLeFloat(bytes, imageFileHeader + 4)) + " and count " +
        shortNumber(byte_order::readLeFloat(bytes, imageFileHeader + 8));
    if (message == errors::overflow)
        return StopCause{fontFile, header + " are not numbers the intro can compute with", makeFont};
    return StopCause{
        fontFile, header + " make no font of 1 to " + std::to_string(BitmapFont::maxElements) + " elements",
        makeFont};
}

std::optional<StopCause> causeInTheRuntime(std::string_view message, const Runtime& runtime) {
    if (message == errors::illegalFunctionCall) {
        if (auto cause = pictureCause(runtime.picture)) return cause;
        if (fontLoaded(runtime.font)) return missingLetterCause(runtime.font);
    }
    // The font is the first file read: before it is in, a value out of range is its header's.
    if ((message == errors::overflow || message == errors::subscriptOutOfRange) && !fontLoaded(runtime.font))
        return fontHeaderCause(message);
    return std::nullopt;
}

}  // namespace

std::string causeLineOf(const ErrorStop& stop, const Runtime* runtime) {
    std::optional<StopCause> cause = stop.cause();
    if (!cause && runtime != nullptr) cause = causeInTheRuntime(stop.message(), *runtime);
    return cause ? causeLine(*cause, currentFolder()) : std::string();
}
