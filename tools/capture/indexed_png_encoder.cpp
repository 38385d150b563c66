/*
 * Packs a frame's pixels to four bits each and writes them as an indexed PNG, reusing its two
 * buffers from frame to frame.
 */
#include "indexed_png_encoder.h"

#include <string>

#include "capture_error.h"
#include "indexed_png_writer.h"

std::span<const std::uint8_t> IndexedPngEncoder::encode(std::span<const std::uint8_t> attributes, int width,
                                                        int height, const FramePalette& palette) {
    if (width <= 0 || height <= 0 ||
        attributes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw CaptureError("a frame of " + std::to_string(attributes.size()) + " pixels is not " +
                           std::to_string(width) + " x " + std::to_string(height));
    packFourBitRows(attributes, width, height, packed_);
    writeIndexedPng({width, height, 4, palette, packed_}, PngEffort::Fastest, output_);
    // A view of output_, so the caller must use it before the next encode.
    return output_;
}
