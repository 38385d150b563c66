// The font step and the credit line: any "obli.fnt" is loaded as the driver loads it and every
// letter drawn as one centred line at the credit band. A header of any value (NaN, huge,
// negative, too few glyphs) ends in an error stop, never in a read outside the font's array.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "display/display_surface.h"
#include "fuzz_check.h"
#include "scratch_folder.h"
#include "text/bitmap_font.h"
#include "text/text_line_renderer.h"

namespace {

constexpr const char* everyLetter = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr float creditLineTop = 233.0f;

struct Stage {
    DisplaySurface surface;
    BitmapFont font;
    Stage() { surface.open(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto stage = std::make_unique<Stage>();
    const std::string path = ScratchFolder::write("obli.fnt", data, size);
    try {
        stage->font = loadFont(path);
        drawCentredLine(stage->surface, stage->font, everyLetter, creditLineTop);
    } catch (const ErrorStop& stop) {
        requireMessageAmong(stop, {errors::badFileMode, errors::subscriptOutOfRange, errors::outOfMemory,
                                   errors::overflow, errors::illegalFunctionCall});
    }
    return 0;
}
