// The picture step's reading of "mermer.bsv": any file is loaded into the 40000-byte picture
// buffer and its block put at (200, 100). It either draws or stops with "Bad file mode" (the file)
// or "Illegal function call" (the block), never touching memory outside the buffer or the surface.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/display_surface.h"
#include "display/memory_image_file.h"
#include "display/picture_step.h"
#include "fuzz_check.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One surface for the run: a put with Copy does not depend on what was there before.
    static const auto surface = std::make_unique<DisplaySurface>();
    std::vector<std::uint8_t> picture(pictureBufferBytes, 0);
    const std::string path = ScratchFolder::write(pictureFileName, data, size);
    try {
        MemoryImageFile::load(path, picture);
        surface->putBlock(PointI{200, 100}, picture, PutAction::Copy);
    } catch (const ErrorStop& stop) {
        requireMessageAmong(stop, {errors::badFileMode, errors::illegalFunctionCall});
    }
    return 0;
}
