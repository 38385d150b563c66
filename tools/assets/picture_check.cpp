#include "picture_check.h"

#include <algorithm>
#include <memory>

#include "display/display_surface.h"
#include "display/image_block.h"
#include "display/picture_step.h"
#include "numeric/error_stop.h"

namespace {

// Made at first use, not before main, where a failed allocation could not be reported.
const std::string& loadingPicture() {
    static const std::string text = "when it loads the picture, after the star scene";
    return text;
}
const std::string& puttingPicture() {
    static const std::string text = "when it puts the picture on the surface, after the star scene";
    return text;
}

// The load refuses a file, the put a block: the intro's message says which of the two stopped.
AssetProblem pictureProblem(const ErrorStop& stopped) {
    const bool put = stopped.message() == errors::illegalFunctionCall;
    return problemOf(stopped, fileAdvice(stopped, "picture"), put ? puttingPicture() : loadingPicture());
}

}  // namespace

namespace {

// The block's header in a buffer of `room` bytes, put as the intro puts it.
std::optional<AssetProblem> putProblem(int width, int height, std::size_t room) {
    std::vector<std::uint8_t> buffer(std::max(room, image_block::headerBytes), 0);
    image_block::writeHeader(buffer, {width, height});
    const auto surface = std::make_unique<DisplaySurface>();
    try {
        surface->putBlock(picturePosition, buffer, PutAction::Copy);
    } catch (const ErrorStop& stop) {
        return pictureProblem(stop);
    }
    return std::nullopt;
}

}  // namespace

std::optional<AssetProblem> pictureShapeProblem(int width, int height) {
    return putProblem(width, height, imageBlockBytes(width, height));
}

std::optional<AssetProblem> pictureBufferProblem(int width, int height) {
    return putProblem(width, height, pictureBufferBytes);
}

std::string fewerRowsAdvice(int width) {
    const std::size_t rowBytes = imageBlockBytes(width, 1) - imageBlockBytes(width, 0);
    const std::size_t rows = (pictureBufferBytes - imageBlockBytes(width, 0)) / rowBytes;
    if (rows == 0) return "make it narrower";
    return "at " + std::to_string(width) + " pixels wide make it at most " + std::to_string(rows) +
           " rows high";
}

PictureVerdict checkPictureFile(const std::filesystem::path& file) {
    // On the heap: the surface is too large for the stack's depth made sure of at the start.
    const auto surface = std::make_unique<DisplaySurface>();
    std::vector<std::uint8_t> buffer;
    try {
        putPicture(*surface, buffer, file.string());
    } catch (const ErrorStop& stop) {
        return {{}, pictureProblem(stop)};
    }
    const auto [width, height] = image_block::sizeOf(buffer);
    IndexedImage picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.set(x, y, surface->attributeAt(picturePosition.x + x, picturePosition.y + y));
    }
    return {picture, std::nullopt};
}
