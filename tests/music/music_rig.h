#pragma once
// A queue, an output and a player wired as the runtime wires them, except that the player's
// wait for progress ticks the output once, as the sound device would while the player sleeps.

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "music/music_player.h"
#include "music/note_queue.h"
#include "music/sound_output.h"

struct MusicRig {
    NoteQueue queue;
    std::atomic<bool> checkFlag{false};
    SoundOutput output{queue, checkFlag};
    int waits = 0;
    std::function<void()> beforeWaitTick;  // observes each wait before its tick
    MusicPlayer player{output, [this] {
                           // A player that never sees progress would wait forever.
                           if (++waits > 1000000) throw std::runtime_error("waits without end");
                           if (beforeWaitTick) beforeWaitTick();
                           output.tick();
                       }};

    // Everything queued so far, taken out without sounding it.
    std::vector<NoteEntry> takeAll() {
        std::vector<NoteEntry> entries;
        while (const auto taken = queue.pop()) entries.push_back(taken->entry);
        return entries;
    }
    // Ticks until the output has stopped by itself; the frequencies of every tick.
    std::vector<std::uint16_t> tickUntilStopped(int limit = 100000) {
        std::vector<std::uint16_t> sounded;
        while (output.running() && limit-- > 0) sounded.push_back(output.tick());
        return sounded;
    }
};

inline NoteEntry tone(std::uint16_t ticks, std::uint16_t frequency) {
    return NoteEntry{EntryKind::Tone, ticks, frequency};
}
inline NoteEntry gap(std::uint16_t ticks) { return NoteEntry{EntryKind::Gap, ticks, 0}; }
