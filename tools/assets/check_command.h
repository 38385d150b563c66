#pragma once
// zarizuda-assets check [DIR]: what the intro would make of the folder it is started in.

#include <cstdint>
#include <string>

#include "command_line.h"

// Prints each problem, or one summary line; 0 only when the intro would reach the hand-off.
// Never writes to the folder.
int checkFolder(const CommandLine& line);

// What the intro draws for a setting: "setting 500: 100 stars and 100 dots". A count below 1
// draws none, and the orbit scene has room for 100 dots at most.
std::string settingSummary(std::int16_t setting);
std::string drawnFor(std::int16_t setting);  // "100 stars and 100 dots"
