#pragma once
// The driver's check flag: raised wherever the event poll should call the platform's service (a
// due refresh, a window event, a signal, the sound output's event), lowered only by that poll.
// Raising it is one lock-free store, safe in a signal handler and on the audio thread; its
// release pairs with the poll's acquiring load, so what was written before it is seen there.

#include <atomic>

inline void raiseCheckFlag(std::atomic<bool>& flag) noexcept { flag.store(true, std::memory_order_release); }

// For a part that may not have been given a flag yet.
inline void raiseCheckFlag(std::atomic<bool>* flag) noexcept {
    if (flag != nullptr) raiseCheckFlag(*flag);
}
