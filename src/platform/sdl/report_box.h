#pragma once
// The error report in a message box, for a player who started the intro from a desktop menu:
// there, standard output goes to a journal nobody reads, and the window is gone at once.

#include <string>

// The name of the setting (an environment variable) that turns the box off, for scripts and
// tests: any value but an empty one.
inline constexpr const char* noMessageBoxSetting = "ZARIZUDA_NO_MESSAGE_BOX";

// Whether a box is shown: standard output is no terminal, there is a display to show it on, and
// the setting does not turn it off.
bool reportBoxWanted();

// Shows the report and its cause in SDL's message box, in a process of its own that nobody waits
// for, so that the intro's exit status comes at once. Call it once the display is given back.
void showReportBox(const std::string& report, const std::string& cause);
