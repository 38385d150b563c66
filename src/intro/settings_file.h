#pragma once
// The one setting: record 25 of the game's "ruk.set", read without ever changing the file.

#include <cstdint>
#include <string>

#include "numeric/file_causes.h"

inline constexpr const char* settingsFileName = "ruk.set";

// The record as a single-precision value, rounded to 16 bits; 0 when the file is shorter.
std::int16_t readSettings(const std::string& fileName = settingsFileName);

// What is wrong with the file, in plain words, for the line beside the report; the folder's check
// says the same where it does not read the file itself.
StopCause settingsOpenCause(const std::string& fileName, int error, bool creating);
StopCause lockedSettings(const std::string& fileName);
StopCause missingAndNotCreatable(const std::string& fileName);
StopCause unroundableSetting(const std::string& fileName, float value);
