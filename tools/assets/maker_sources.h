#pragma once
// The makers' sources of the credits and the tune, read by the intro's own reader
// (text/maker_sources.h); a source it refuses is the tool's refusal.

#include <string>
#include <string_view>
#include <vector>

#include "text/maker_sources.h"

std::vector<SourceLine> readCreditRecords(std::string_view text, const std::string& sourceName);
std::vector<SourceLine> readTunePhrases(std::string_view text, const std::string& sourceName);
