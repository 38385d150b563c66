#pragma once
// The one sleep of the main thread in a frame: to the tick's deadline and no further. Nothing
// else ends it but a signal: window events and the sound output's event wait for the poll that
// follows the tick, at most a frame away.

#include <chrono>

using FrameDeadline = std::chrono::steady_clock::time_point;

// Sleeps until the deadline (at once when it has passed); false when a signal ended the sleep.
bool sleepUntil(FrameDeadline deadline);
