/*
 * Runs the intro's own picture step on a file off screen and turns a refusal into a problem with a
 * remedy. checkPictureFile lets putPicture fill a buffer and draw on a surface; on success the
 * picture is read back from that surface, and on an ErrorStop explainPicture works out the cause
 * from the stop's message, the file's bytes and whatever reached the buffer. pictureBufferProblem
 * answers the size question from a width and height alone and shares its wording with the file
 * check through tooLargeForBuffer.
 */
#include "picture_check.h"

#include <memory>

#include "display/display_surface.h"
#include "display/memory_image_file.h"
#include "display/picture_step.h"
#include "image_block_codec.h"
#include "numeric/byte_order.h"
#include "numeric/error_stop.h"

namespace {

using namespace problem_text;

constexpr int blockHeaderBytes = 4;
constexpr int pictureRoomWidth = DisplaySurface::width - picturePosition.x;
constexpr int pictureRoomHeight = DisplaySurface::height - picturePosition.y;

// Made at first use, not before main, where a failed allocation could not be reported.
const std::string& pictureTool() {
    static const std::string text = "zarizuda-assets png2bsv";
    return text;
}
const std::string& loadingPicture() {
    static const std::string text = "when it loads the picture, after the star scene";
    return text;
}
const std::string& puttingPicture() {
    static const std::string text = "when it puts the picture on the surface, after the star scene";
    return text;
}

// The buffer holds the four header bytes and then whole rows, so the division rounds down: with
// 40000 bytes and rows of 160, 39996 / 160 allows 249 rows.
std::string fewerRowsAdvice(int width) {
    const std::size_t rowBytes = imageBlockSize(width, 1) - blockHeaderBytes;
    const std::size_t rows = (pictureBufferBytes - blockHeaderBytes) / rowBytes;
    // A single row already overflows the buffer, so fewer rows cannot help and only the width is
    // left to change.
    if (rows == 0) return "make it narrower";
    return "at " + std::to_string(width) + " pixels wide make it at most " +
           number(static_cast<double>(rows)) + " rows high";
}

// The message and step come from the caller, so the same limits can be reported for a stop while
// loading and for one while putting.
AssetProblem tooLargeForBuffer(int width, int height, const std::string& message, const std::string& step) {
    // The limit broken first: the width the surface takes, then its height, then the buffer.
    if (width > pictureRoomWidth)
        return {"is " + std::to_string(width) +
                    " pixels wide, too wide: from (200, 100) the surface takes at most " +
                    std::to_string(pictureRoomWidth),
                "make it at most " + std::to_string(pictureRoomWidth) + " pixels wide", message, step};
    if (height > pictureRoomHeight)
        return {"is " + std::to_string(height) +
                    " rows high, too high: from (200, 100) the surface takes at most " +
                    std::to_string(pictureRoomHeight),
                "make it at most " + std::to_string(pictureRoomHeight) + " rows high", message, step};
    return {"a " + size(width, height) + " picture takes " +
                number(static_cast<double>(imageBlockSize(width, height))) + " bytes, more than the " +
                number(static_cast<double>(pictureBufferBytes)) + " of the intro's picture buffer",
            fewerRowsAdvice(width), message, step};
}

AssetProblem explainPicture(const std::filesystem::path& file, const ErrorStop& stopped,
                            const std::vector<std::uint8_t>& buffer) {
    // An unreadable file is ruled out first, since the branches below draw their reasons from its
    // contents.
    if (auto problem = unreadable(stopped, "picture", loadingPicture())) return *problem;
    const std::string_view message = stopped.message();
    const std::vector<std::uint8_t> bytes = bytesOf(file);
    if (message == errors::badFileMode) {
        // The length test must stay first in this condition: bytes[0] and the four block header
        // bytes viewed below are sure to exist only when it holds.
        if (bytes.size() >= MemoryImageFile::headerSize + blockHeaderBytes &&
            bytes[0] == MemoryImageFile::identifier && dataLength(bytes) > pictureBufferBytes) {
            const std::span<const std::uint8_t> data(bytes.data() + MemoryImageFile::headerSize,
                                                     blockHeaderBytes);
            const int width = byte_order::readLe16(data, 0);
            const int height = byte_order::readLe16(data, 2);
            // Too much data need not mean too large a picture. When the block's own width and
            // height would fit the buffer, the file is left for headerProblem to explain.
            if (imageBlockSize(width, height) > pictureBufferBytes)
                return tooLargeForBuffer(width, height, std::string(message), loadingPicture());
        }
        if (auto problem = headerProblem(bytes, pictureBufferBytes, pictureTool(), loadingPicture()))
            return *problem;
    }
    // Here the block header is taken from the buffer, not from the file, and the size test makes
    // sure that both 16-bit values can be read.
    if (message == errors::illegalFunctionCall && buffer.size() >= blockHeaderBytes) {
        const int width = byte_order::readLe16(buffer, 0);
        const int height = byte_order::readLe16(buffer, 2);
        const std::string stop(message);
        // A zero side is tested before the limits, so an empty block gets its own advice even when
        // its other side is too large.
        if (width == 0 || height == 0)
            return {"holds an empty image block of " + size(width, height) + " pixels",
                    "give the picture at least one pixel", stop, puttingPicture()};
        if (width > pictureRoomWidth || height > pictureRoomHeight)
            return {"is a " + size(width, height) + " picture; from (200, 100) the surface takes at most " +
                        size(pictureRoomWidth, pictureRoomHeight),
                    "make it at most " + std::to_string(pictureRoomWidth) + " pixels wide and " +
                        std::to_string(pictureRoomHeight) + " rows high",
                    stop, puttingPicture()};
        return tooLargeForBuffer(width, height, stop, puttingPicture());
    }
    // The fallback for a stop that no branch above could explain: it passes on the stop's message
    // and names the tool that makes the file.
    return {"is refused", "make it with " + pictureTool(), std::string(message), loadingPicture()};
}

}  // namespace

std::optional<AssetProblem> pictureBufferProblem(int width, int height) {
    // A block that fills the buffer exactly is accepted.
    if (imageBlockSize(width, height) <= pictureBufferBytes) return std::nullopt;
    return tooLargeForBuffer(width, height, std::string(errors::badFileMode), loadingPicture());
}

PictureVerdict checkPictureFile(const std::filesystem::path& file) {
    // On the heap: the surface is too large for the stack's depth made sure of at the start.
    const auto surface = std::make_unique<DisplaySurface>();
    // Declared outside the try block because the handler and the code after it both read the block
    // header from it.
    std::vector<std::uint8_t> buffer;
    try {
        putPicture(*surface, buffer, file.string());
    } catch (const ErrorStop& stop) {
        return {{}, explainPicture(file, stop, buffer)};
    }
    const int width = byte_order::readLe16(buffer, 0);
    const int height = byte_order::readLe16(buffer, 2);
    IndexedImage picture(width, height);
    for (int y = 0; y < height; ++y) {
        // The pixels come from the surface, not from the buffer, so the result is what was really
        // drawn. The surface point (200, 100) becomes (0, 0) of the picture.
        for (int x = 0; x < width; ++x)
            picture.set(x, y, surface->attributeAt(picturePosition.x + x, picturePosition.y + y));
    }
    return {picture, std::nullopt};
}
