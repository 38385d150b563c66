#include "asset_problem.h"

#include <sstream>

#include "asset_error.h"
#include "display/memory_image_file.h"
#include "numeric/byte_order.h"
#include "numeric/error_stop.h"
#include "output_file.h"

std::string describeProblem(const std::string& name, const AssetProblem& problem) {
    std::string line = name + ": " + problem.fault;
    if (!problem.change.empty()) line += "; " + problem.change;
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
    // What the intro reads of it at most, and a byte more: a file longer than that tells no more.
    return readFileStart(file, static_cast<std::size_t>(largestMemoryImageFile) + 1);
}

std::size_t dataLength(const std::vector<std::uint8_t>& file) { return byte_order::readLe16(file, 5); }

std::optional<AssetProblem> unreadable(std::string_view message, const std::string& what,
                                       const std::string& step) {
    if (message == errors::fileNotFound)
        return AssetProblem{"is missing", "put the " + what + " there", std::string(message), step};
    if (message == errors::pathNotFound)
        return AssetProblem{"is in a folder that does not exist", "make the folder", std::string(message),
                            step};
    if (message == errors::pathFileAccess || message == errors::permissionDenied ||
        message == errors::tooManyFiles)
        return AssetProblem{"cannot be read", "make it a readable file, not a folder", std::string(message),
                            step};
    return std::nullopt;
}

std::optional<AssetProblem> headerProblem(const std::vector<std::uint8_t>& file, std::size_t room,
                                          const std::string& tool, const std::string& step) {
    const std::string message(errors::badFileMode);
    if (file.size() < MemoryImageFile::headerSize)
        return AssetProblem{"is " + number(static_cast<double>(file.size())) +
                                " bytes long, shorter than the 7-byte header of a memory-image file",
                            "make it with " + tool, message, step};
    if (file[0] != MemoryImageFile::identifier)
        return AssetProblem{"does not start with FDh, the mark of a memory-image file",
                            "make it with " + tool, message, step};
    const std::size_t held = file.size() - MemoryImageFile::headerSize;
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

}  // namespace problem_text
