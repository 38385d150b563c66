#include "command_line.h"

#include <cctype>
#include <charconv>

#include "asset_error.h"

namespace {

constexpr int largestScale = 16;

// "--name=value" or "--name value".
std::string optionValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name) {
    const std::string& argument = arguments[i];
    if (argument.size() > name.size() && argument[name.size()] == '=')
        return argument.substr(name.size() + 1);
    if (i + 1 >= arguments.size()) throw AssetError(name + " needs a value");
    return arguments[++i];
}

int parseScale(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > largestScale) {
        throw AssetError("--scale takes a whole number from 1 to " + std::to_string(largestScale) +
                         ", not '" + text + "'");
    }
    return value;
}

// "-2.5" is a value for the settings command, not an option.
bool looksLikeNumber(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-' &&
           (std::isdigit(static_cast<unsigned char>(argument[1])) || argument[1] == '.');
}

bool isOption(const std::string& argument, const std::string& name) {
    return argument == name || argument.starts_with(name + "=");
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-" ||
            looksLikeNumber(argument)) {
            words.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--force") {
            line.force = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (isOption(argument, "--palette")) {
            line.palette = optionValue(arguments, i, "--palette");
        } else if (isOption(argument, "--scale")) {
            line.scale = parseScale(optionValue(arguments, i, "--scale"));
        } else {
            throw AssetError("unknown option '" + argument + "' (see --help)");
        }
    }
    if (!words.empty()) {
        line.command = words.front();
        line.operands.assign(words.begin() + 1, words.end());
    }
    return line;
}

std::string usageText() {
    return "usage: zarizuda-assets COMMAND ... [--force]\n"
           "  png2bsv IN.png OUT.bsv          indexed PNG (at most 16 colours) to a picture file\n"
           "  bsv2png IN.bsv OUT.png [--palette default|gradient] [--scale N]\n"
           "                                  picture file (any memory-image file starting with an\n"
           "                                  image block) to an indexed PNG\n"
           "  font SHEET.txt OUT.fnt          font text sheet to a font file\n"
           "  font2png IN.fnt OUT.png [--scale N]\n"
           "                                  font file to a PNG sheet of its glyphs\n"
           "  settings OUT.set VALUE          settings file of 25 records, the last one VALUE\n"
           "An existing output is replaced only with --force.\n";
}
