#pragma once
// What the build made, as the tests find it: the programs in $ZARIZUDA_BIN_DIR and our data files
// in $ZARIZUDA_DATA_DIR (zarizuda_test puts both in every test's environment; build/bin and
// build/data when a test runs by hand from the checkout).

#include <filesystem>
#include <string>
#include <vector>

// The path of a built program.
std::string builtProgram(const std::string& name);
// The folder of the built programs.
std::filesystem::path builtProgramsFolder();
// The path of one of our built data files, and the file whole.
std::filesystem::path builtDataPath(const std::string& name);
std::vector<unsigned char> builtDataFile(const std::string& name);
