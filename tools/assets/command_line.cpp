/*
 * Turns the argument list into a CommandLine in one pass from left to right. Each argument is
 * either a word or an option, and an option's value may use up the argument after it. The first
 * word becomes the command and the rest its operands, wherever the options stood. Whether the
 * command exists, and whether it takes the options given, is not decided here; runCommand does
 * that with the finished line. Malformed options end the pass with an AssetUsageError.
 */
#include "command_line.h"

#include <cctype>
#include <charconv>

#include "asset_error.h"

namespace {

// Used for both the range test and the message of parseScale, so the two stay in step.
constexpr int largestScale = 16;

// "--name=value" or "--name value".
std::string optionValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name) {
    // Expects that isOption matched this argument, so what follows the name is either nothing or
    // an equals sign. For "--scale=4" the character at index 7 is '=' and the value is the text
    // from index 8, "4".
    const std::string& argument = arguments[i];
    if (argument.size() > name.size() && argument[name.size()] == '=')
        return argument.substr(name.size() + 1);
    if (i + 1 >= arguments.size()) throw AssetUsageError(name + " needs a value");
    // Moves the caller's index onto the value, so that the loop in parseCommandLine does not read
    // it again as a word or an option. The value is taken as it stands, even when it begins with a
    // dash.
    return arguments[++i];
}

int parseScale(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "4x" is caught by comparing end
    // with the end of the text. Empty text and numbers too large for an int come back as an error;
    // a leading plus sign or space is refused as well.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > largestScale) {
        throw AssetUsageError("--scale takes a whole number from 1 to " + std::to_string(largestScale) +
                              ", not '" + text + "'");
    }
    return value;
}

// "-2.5" is a value for the settings command, not an option.
bool looksLikeNumber(const std::string& argument) {
    // The second character decides: "-5" and "-.5" count as numbers, "-h" does not. The cast is
    // needed because isdigit is undefined for negative char values.
    return argument.size() > 1 && argument[0] == '-' &&
           (std::isdigit(static_cast<unsigned char>(argument[1])) || argument[1] == '.');
}

// Demanding the whole name or the name with "=" keeps "--scales" from passing as "--scale".
bool isOption(const std::string& argument, const std::string& name) {
    return argument == name || argument.starts_with(name + "=");
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    std::vector<std::string> words;
    bool optionsEnded = false;
    // Counted by index rather than by element because optionValue moves i forward.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // This test comes before the option names, so after "--" even "--force" is a word: "check
        // -- --force" gives the command check with the operand "--force". A lone "-" and an empty
        // argument are words too.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-" ||
            looksLikeNumber(argument)) {
            words.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--force") {
            line.force = true;
        } else if (argument == "--by-index") {
            line.byIndex = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (isOption(argument, "--palette")) {
            // An option given twice keeps its last value.
            line.palette = optionValue(arguments, i, "--palette");
        } else if (isOption(argument, "--credits")) {
            line.credits = optionValue(arguments, i, "--credits");
        } else if (isOption(argument, "--tune")) {
            line.tune = optionValue(arguments, i, "--tune");
        } else if (isOption(argument, "--scale")) {
            line.scale = parseScale(optionValue(arguments, i, "--scale"));
        } else {
            throw AssetUsageError("unknown option '" + argument + "' (see --help)");
        }
    }
    // With no words the command stays empty, which findCommand reports unless the caller has dealt
    // with --help or --version first.
    if (!words.empty()) {
        line.command = words.front();
        line.operands.assign(words.begin() + 1, words.end());
    }
    return line;
}

// The synopsis comes first, word for word as in the manual page zarizuda-assets(1).
std::string usageText() {
    // One literal in pieces that the compiler joins, so a line ends only where a piece has its own
    // \n. Commands, operand counts and the 25 records are repeated by hand from commands.cpp and
    // have to change with it.
    return "usage: zarizuda-assets png2bsv IN.png OUT.bsv [--palette NAME | --by-index] [--force]\n"
           "       zarizuda-assets bsv2png IN.bsv OUT.png [--palette NAME] [--scale N] [--force]\n"
           "       zarizuda-assets font SHEET.txt OUT.fnt [--force]\n"
           "       zarizuda-assets font2png IN.fnt OUT.png [--scale N] [--force]\n"
           "       zarizuda-assets settings OUT.set VALUE [--force]\n"
           "       zarizuda-assets palette gradient|gradient-no-black|stars|default OUT.gpl|OUT.png "
           "[--force]\n"
           "       zarizuda-assets check [DIR] [--credits CREDITS.txt] [--tune TUNE.txt]\n"
           "       zarizuda-assets credits CREDITS.txt FONT\n"
           "       zarizuda-assets tune TUNE.txt\n"
           "       zarizuda-assets --help | --version\n"
           "\n"
           "  png2bsv   indexed PNG to a picture file; each pixel's colour picks its attribute in the\n"
           "            gradient (or --palette), or with --by-index its palette index is the attribute\n"
           "  bsv2png   picture file to a PNG, in the gradient's colours unless --palette says\n"
           "  font      glyph sheet (letters A to Z) to a font file\n"
           "  font2png  font file to a PNG sheet of its letters\n"
           "  settings  settings file of 25 records, the last one VALUE\n"
           "  palette   the intro's colours as a GIMP palette (.gpl) or a PNG swatch\n"
           "  check     what the intro would make of DIR (default .): problems or a summary; with the\n"
           "            credits and the tune built into this tool, or those of the sources given\n"
           "  credits   the credits' source drawn in FONT (a .fnt or its sheet): problems or a summary\n"
           "  tune      the tune's source played by the intro's music player: problems or a summary\n"
           "Palettes: gradient (the picture), stars (the credits), default (the surface's own);\n"
           "gradient-no-black (attributes 0 to 14) to map a photograph onto.\n"
           "Every file the intro would refuse is refused. An existing output is replaced only\n"
           "with --force. See zarizuda-assets(1).\n";
}
