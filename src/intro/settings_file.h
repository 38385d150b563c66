#pragma once
// The one setting: record 25 of the game's "ruk.set", read without ever changing the file.

#include <cstdint>
#include <string>

#include "numeric/file_causes.h"
#include "numeric/run_files.h"

inline constexpr const char* settingsFileName = run_files::settings;

// The record as a single-precision value, rounded to 16 bits; 0 when the file is shorter.
std::int16_t readSettings(const std::string& fileName = settingsFileName);
// The stars and the dots the scenes draw for a setting: one for every five of it.
std::int16_t objectCountOf(std::int16_t setting);

// What is wrong with the file, in plain words, for the line beside the report; the folder's check
// says the same where it does not read the file itself.
StopCause settingsOpenCause(const std::string& fileName, int error, bool creating);
StopCause lockedSettings(const std::string& fileName);
StopCause missingAndNotCreatable(const std::string& fileName);
StopCause unroundableSetting(const std::string& fileName, float value);
