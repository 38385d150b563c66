#pragma once
// Temporary files and helper programs that a signal must not leave behind. A tool that is
// interrupted (SIGINT, SIGTERM, SIGHUP) stops its helpers, removes its temporary files and then
// ends by the same signal, as if it had not caught it. A signal the tool was started with ignored
// stays ignored. SIGXFSZ is ignored, so that a file-size limit fails the write, which says so,
// instead of ending the tool without a word.

#include <sys/types.h>

// Installs the handlers; once, before the first output is made.
void removeInterruptedOutputs();

// A place in the list the handlers walk, or -1 when the list is full (the file is then left to
// the ordinary clean-up alone).
int holdTemporaryName(const char* path);
void releaseTemporaryName(int place);
int holdHelperProgram(pid_t pid);
void releaseHelperProgram(int place);
