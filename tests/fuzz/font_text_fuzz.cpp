// The font step and the credit line: any "obli.fnt" is loaded as the driver loads it and every
// letter drawn as one centred line at the credit band. A header of any value (NaN, huge,
// negative, too few glyphs) ends in an error stop, never in a read outside the font's array.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_check.h"
#include "intro/runtime.h"
#include "platform/virtual_platform.h"
#include "scratch_folder.h"
#include "text/bitmap_font.h"
#include "text/text_line_renderer.h"

namespace {

constexpr const char* everyLetter = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr float creditLineTop = 233.0f;

struct Stage {
    VirtualPlatform platform;
    Runtime runtime{platform};
    Stage() { runtime.surface.open(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto stage = std::make_unique<Stage>();
    Runtime& runtime = stage->runtime;
    const std::string path = ScratchFolder::write("obli.fnt", data, size);
    try {
        runtime.font = BitmapFont();
        loadFont(path, runtime.font);
        drawCentredLine(runtime, everyLetter, creditLineTop);
    } catch (const ErrorStop& stop) {
        requireMessageAmong(stop, {errors::badFileMode, errors::subscriptOutOfRange, errors::outOfMemory,
                                   errors::overflow, errors::illegalFunctionCall});
    }
    return 0;
}
