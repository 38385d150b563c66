#pragma once
// The test at the top of every frame of the two animated scenes.

#include "intro/runtime.h"

// True when a key was waiting; that key is taken out of the buffer.
inline bool keyPressed(Runtime& runtime) {
    pollEvents(runtime);
    return !runtime.pollKey().empty();
}
