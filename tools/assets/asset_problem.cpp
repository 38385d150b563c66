#include "asset_problem.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "asset_error.h"
#include "display/display_surface.h"
#include "display/image_block.h"
#include "display/memory_image_file.h"
#include "numeric/byte_order.h"
#include "numeric/error_stop.h"
#include "numeric/file_causes.h"
#include "text/bitmap_font.h"

std::string describeProblem(const std::string& name, const AssetProblem& problem) {
    std::string line = name + ": " + problem.fault;
    if (!problem.change.empty()) line += "; " + problem.change;
    // With no intro message, the step stands alone in the brackets, since the intro goes on and
    // there is no stop to quote. With both empty, the line ends after the fault and the change.
    if (!problem.introMessage.empty())
        line += " (the intro stops with \"" + problem.introMessage + "\" " + problem.step + ")";
    else if (!problem.step.empty())
        line += " (" + problem.step + ")";
    return line;
}

AssetProblem problemOf(const ErrorStop& stop, std::string_view otherwise, std::string step) {
    const std::optional<StopCause>& cause = stop.cause();
    const std::string fault = cause ? cause->problem : "cannot be used";
    const std::string change = cause && !cause->advice.empty() ? cause->advice : std::string(otherwise);
    return {printable(fault), printable(change), stop.message(), std::move(step)};
}

std::string fileAdvice(const ErrorStop& stop, std::string_view what) {
    if (stop.message() == errors::fileNotFound) return "put the " + std::string(what) + " there";
    return "make it a readable file";
}

namespace problem_text {

std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}
std::string size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

namespace {

bool wholeIn(float value, float lowest, float highest) {
    return std::isfinite(value) && value >= lowest && value <= highest && std::floor(value) == value;
}

}  // namespace

std::string kindOf(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return "";
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> head(MemoryImageFile::headerSize + 12, 0);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got >= 8 && std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return "a PNG image";
    if (got < head.size() || head[0] != MemoryImageFile::identifier) return "";
    const std::span<const std::uint8_t> data(head.data() + MemoryImageFile::headerSize, 12);
    const std::size_t dataLength = byte_order::readLe16(head, 5);
    const float width = byte_order::readLeFloat(data, 0);
    const float height = byte_order::readLeFloat(data, 4);
    const float count = byte_order::readLeFloat(data, 8);
    // A font's header is three small whole numbers; a picture's first word is its width, so its
    // first four bytes never read as one.
    if (wholeIn(width, 0.0f, 255.0f) && wholeIn(height, 0.0f, 255.0f) &&
        wholeIn(count, 1.0f, static_cast<float>(BitmapFont::maxElements)))
        return "a font file (" + number(count) + " glyphs of " +
               size(static_cast<int>(width) + 1, static_cast<int>(height) + 1) + ")";
    const auto [blockWidth, blockHeight] = image_block::sizeOf(data);
    if (blockWidth >= 1 && blockHeight >= 1 && dataLength == imageBlockBytes(blockWidth, blockHeight))
        return "a picture file (a " + size(blockWidth, blockHeight) + " picture)";
    return "";
}

}  // namespace problem_text
