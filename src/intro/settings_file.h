#pragma once
// The one setting: record 25 of the game's "ruk.set", read without ever changing the file.

#include <cstdint>
#include <string>

inline constexpr const char* settingsFileName = "ruk.set";

void readSettings(std::int16_t& value, const std::string& fileName = settingsFileName);
