#pragma once
// What the kernel itself does with a program file: a forked child runs execv on it, so that a
// check of the file can be held against the kernel's own answer.

#include <filesystem>
#include <optional>
#include <string>

// None when execv started `program` (a path as execv takes it, relative to `folder`), or the
// errno it failed with. The program runs with its standard streams on /dev/null and is waited for.
std::optional<int> kernelRefusal(const std::filesystem::path& folder, const std::string& program);
