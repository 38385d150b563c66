#pragma once
// What the capture tool will not write over, found before the run: it replaces only what is its
// own output. An existing output that is not a regular file (a device, a pipe, a socket, a folder,
// or a link to one) is refused rather than written into, frames go only into a folder that is new
// or holds nothing but frames and this run's other outputs, and no output may be one of the
// intro's run files.

#include <filesystem>
#include <string>
#include <system_error>

#include "capture_options.h"
#include "numeric/run_files.h"

// The run's files in --dir: what the intro reads, and the game it starts.
inline constexpr const char* runFiles[] = {run_files::font, run_files::picture, run_files::settings,
                                           run_files::game};

// Throws UsageError for an output that is not the tool's own to replace.
void refuseForeignOutputs(const CaptureOptions& options);

// A path that could not be used, in the words of its cause: too long, a link that loops, a
// folder that is not there. An empty path is the working folder's.
std::string pathProblem(const std::filesystem::path& path, std::error_code error);
