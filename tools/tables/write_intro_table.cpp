// zarizuda-table credits|tune SOURCE OUTPUT [--check [FONT]]: the C++ file of the table the intro
// compiles in, made from the maker's SOURCE by the intro's own reader of it. With --check, the
// source is first checked as zarizuda-assets credits (in FONT) or tune checks it, and a source the
// check refuses gets no table. OUTPUT is written only when it changes, so that an edit of a note
// in the source rebuilds nothing else.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "command_line.h"
#include "credits_check.h"
#include "output_file.h"
#include "text/maker_sources.h"
#include "tune_check.h"

namespace {

std::string contentsOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text as a C++ string literal: printable ASCII as it is, every other byte in octal.
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (code >= 0x20 && code < 0x7F) {
            out += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", code);
            out += escaped;
        }
    }
    return out + "\"";
}

std::string tableCode(const std::string& kind, const std::string& source,
                      const std::vector<SourceLine>& lines) {
    std::string body;
    for (const SourceLine& line : lines) body += "        " + literal(line.text) + ",\n";
    const std::string header = "// Made at build time from " +
                               std::filesystem::path(source).filename().string() +
                               " by zarizuda-table (tools/tables): edit the source.\n\n";
    // The records as plain literals, copied into strings by one loop: far less code than a list
    // of strings, which a web page pays for.
    if (kind == "credits")
        return header +
               "#include <iterator>\n\n"
               "#include \"text/credits_table.h\"\n\n"
               "namespace {\n"
               "constexpr const char* ourTexts[] = {\n" +
               body +
               "};\n"
               "}  // namespace\n\n"
               "const std::vector<std::string>& CreditsTable::ourRecords() {\n"
               "    static const std::vector<std::string> records(std::begin(ourTexts), "
               "std::end(ourTexts));\n"
               "    return records;\n}\n";
    return header +
           "#include \"music/phrase_cycler.h\"\n\n"
           "const std::array<std::string_view, 4> PhraseCycler::phrases = {\n" +
           body + "};\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool checked = arguments.size() >= 4 && arguments[3] == "--check";
    const std::size_t expected = checked ? (arguments[0] == "credits" ? 5 : 4) : 3;
    if (arguments.size() != expected || (arguments[0] != "credits" && arguments[0] != "tune")) {
        std::cerr << "usage: zarizuda-table credits|tune SOURCE OUTPUT [--check [FONT]]\n";
        return 2;
    }
    const std::string& kind = arguments[0];
    const std::string& source = arguments[1];
    const std::string& output = arguments[2];
    if (!std::filesystem::is_regular_file(source)) {
        std::cerr << "zarizuda-table: " << source << ": no such file\n";
        return 1;
    }
    if (checked) {
        CommandLine check;
        check.command = arguments[0];
        check.operands = {arguments[1]};
        if (arguments[0] == "credits") check.operands.push_back(arguments[4]);
        try {
            const int status = arguments[0] == "credits" ? checkCreditsSource(check) : checkTuneSource(check);
            if (status != 0) {
                std::cerr << "zarizuda-table: " << source
                          << " is refused by its check: no table is written\n";
                return 1;
            }
        } catch (const std::exception& error) {
            std::cerr << "zarizuda-table: " << error.what() << '\n';
            return 1;
        }
    }
    std::string code;
    try {
        const std::vector<std::uint8_t> bytes =
            readTextSource(source, largestMakerSource, "a " + kind + " source");
        const std::string text(bytes.begin(), bytes.end());
        code =
            tableCode(kind, source,
                      kind == "credits" ? parseCreditRecords(text, source) : parseTunePhrases(text, source));
        if (contentsOf(output) == code) return 0;
        writeOutputFile(output, std::span(reinterpret_cast<const std::uint8_t*>(code.data()), code.size()),
                        true);
    } catch (const std::exception& error) {
        std::cerr << "zarizuda-table: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
