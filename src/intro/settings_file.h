#pragma once
// The one setting: record 25 of the game's "ruk.set", read without ever changing the file.

#include <cstdint>
#include <string>

#include "numeric/error_stop.h"

inline constexpr const char* settingsFileName = "ruk.set";

// The record as a single-precision value, rounded to 16 bits; 0 when the file is shorter.
std::int16_t readSettings(const std::string& fileName = settingsFileName);

// The causes the check of a folder gives in the intro's words, where it does not read the file.
StopCause missingAndNotCreatable(const std::string& fileName);
StopCause unroundableSetting(const std::string& fileName, float value);
