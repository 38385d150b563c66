/*
 * Runs the shared credit and tune parsers and turns a SourceFault they throw into an AssetError
 * with the same text, so that callers handle a refused source like other refused input.
 */
#include "maker_sources.h"

#include "asset_error.h"

namespace {

template <typename Parse>
std::vector<SourceLine> refusedAsTheTool(Parse&& parse) {
    try {
        return parse();
    } catch (const SourceFault& fault) {
        throw AssetError(fault.what());
    }
}

}  // namespace

std::vector<SourceLine> readCreditRecords(std::string_view text, const std::string& sourceName) {
    return refusedAsTheTool([&] { return parseCreditRecords(text, sourceName); });
}

std::vector<SourceLine> readTunePhrases(std::string_view text, const std::string& sourceName) {
    return refusedAsTheTool([&] { return parseTunePhrases(text, sourceName); });
}
