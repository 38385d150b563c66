/*
 * Builds the one-line messages about files the intro would refuse and the tests that lead to them.
 * A caller first turns a load failure into a problem with unreadable, then, when that returns
 * nothing, reads the raw bytes and passes them to headerProblem; describeProblem joins the result
 * into a line. kindOf stands apart from that path: it looks at a file's first 19 bytes to say what
 * the file is, and answers with an empty string rather than an error. Nothing here prints or
 * writes, and no state is kept between calls.
 */
#include "asset_problem.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "asset_error.h"
#include "display/memory_image_file.h"
#include "numeric/byte_order.h"
#include "numeric/error_stop.h"
#include "output_file.h"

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

namespace problem_text {

std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}
std::string size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file) {
    try {
        // A failed read becomes an empty vector, which headerProblem would report as a file of 0
        // bytes. Ask unreadable first if the cause of the failure matters.
        return readWholeFile(file);
    } catch (const AssetError&) {
        return {};
    }
}

// The word is the last two bytes of the 7-byte header, low byte first: 04h 96h at offsets 5 and 6
// gives 9604h, or 38404. A shorter file must be turned away before this is called.
std::size_t dataLength(const std::vector<std::uint8_t>& file) { return byte_order::readLe16(file, 5); }

std::optional<AssetProblem> unreadable(const ErrorStop& stop, const std::string& what,
                                       const std::string& step) {
    const std::string_view message = stop.message();
    const bool notAboutContent = message == errors::fileNotFound || message == errors::pathNotFound ||
                                 message == errors::pathFileAccess || message == errors::permissionDenied ||
                                 message == errors::tooManyFiles;
    // An empty result means that the stop concerns the content, so the caller has to go on and
    // examine the bytes.
    if (!notAboutContent) return std::nullopt;
    const std::string putItThere = "put the " + what + " there";
    // This case comes before the general one below, which would tell the user to make a missing
    // file readable when the cause carries no advice of its own.
    if (message == errors::fileNotFound && stop.cause() && stop.cause()->advice.empty())
        return AssetProblem{stop.cause()->problem, putItThere, std::string(message), step};
    if (stop.cause())
        return AssetProblem{stop.cause()->problem,
                            stop.cause()->advice.empty() ? "make it a readable file" : stop.cause()->advice,
                            std::string(message), step};
    if (message == errors::fileNotFound)
        return AssetProblem{"is missing", putItThere, std::string(message), step};
    return AssetProblem{"cannot be read", "make it a readable file", std::string(message), step};
}

std::optional<AssetProblem> headerProblem(const std::vector<std::uint8_t>& file, std::size_t room,
                                          const std::string& tool, const std::string& step) {
    const std::string message(errors::badFileMode);
    // The length test has to come first, because the tests after it read byte 0 and the length
    // word.
    if (file.size() < MemoryImageFile::headerSize)
        return AssetProblem{"is " + number(static_cast<double>(file.size())) +
                                " bytes long, shorter than the 7-byte header of a memory-image file",
                            "make it with " + tool, message, step};
    if (file[0] != MemoryImageFile::identifier)
        return AssetProblem{"does not start with FDh, the mark of a memory-image file",
                            "make it with " + tool, message, step};
    const std::size_t held = file.size() - MemoryImageFile::headerSize;
    // A 20-byte file holds 13 data bytes, so a header that gives 14 is refused. Extra bytes after
    // the data are accepted, since just a shortage is tested.
    if (dataLength(file) > held)
        return AssetProblem{"ends after " + number(static_cast<double>(held)) + " of the " +
                                number(static_cast<double>(dataLength(file))) +
                                " data bytes its header gives",
                            "write it again whole with " + tool, message, step};
    if (dataLength(file) > room)
        return AssetProblem{"holds " + number(static_cast<double>(dataLength(file))) +
                                " data bytes, more than the " + number(static_cast<double>(room)) +
                                " the intro reads it into",
                            "make it smaller", message, step};
    return std::nullopt;
}

namespace {

bool wholeIn(float value, float lowest, float highest) {
    return std::isfinite(value) && value >= lowest && value <= highest && std::floor(value) == value;
}

}  // namespace

std::string kindOf(const std::filesystem::path& file) {
    std::error_code error;
    // The error code overload keeps a missing or inaccessible path from throwing; it counts as not
    // regular and gives the empty answer. Testing before the open also avoids blocking on a pipe.
    if (!std::filesystem::is_regular_file(file, error)) return "";
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> head(MemoryImageFile::headerSize + 12, 0);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    // The PNG signature needs 8 bytes, so it is tested before the rule below that demands the full
    // 19.
    if (got >= 8 && std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return "a PNG image";
    if (got < head.size() || head[0] != MemoryImageFile::identifier) return "";
    const std::span<const std::uint8_t> data(head.data() + MemoryImageFile::headerSize, 12);
    const float width = byte_order::readLeFloat(data, 0);
    const float height = byte_order::readLeFloat(data, 4);
    const float count = byte_order::readLeFloat(data, 8);
    // A font's header is three small whole numbers; a picture's first word is its width, so its
    // first four bytes never read as one.
    if (wholeIn(width, 0.0f, 255.0f) && wholeIn(height, 0.0f, 255.0f) && wholeIn(count, 1.0f, 16384.0f))
        return "a font file (" + number(count) + " glyphs of " +
               size(static_cast<int>(width) + 1, static_cast<int>(height) + 1) + ")";
    const int blockWidth = byte_order::readLe16(data, 0);
    const int blockHeight = byte_order::readLe16(data, 2);
    // The length word must match the block's size exactly, or random data would pass for a
    // picture. For 320 x 240, a row takes (320 + 7) / 8 = 40 bytes four times over, so 240 * 160 +
    // 4 = 38404. Even with both sides at 65535 the product is 2147450880, which still fits a
    // 32-bit int.
    if (blockWidth >= 1 && blockHeight >= 1 &&
        dataLength(head) == 4 + static_cast<std::size_t>(blockHeight * 4 * ((blockWidth + 7) / 8)))
        return "a picture file (a " + size(blockWidth, blockHeight) + " picture)";
    return "";
}

}  // namespace problem_text
