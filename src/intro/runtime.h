#pragma once
// The one runtime context: the driver's globals, the surface, the music and the random generator.
// The driver creates it and passes it by reference; tests create a fresh one per case.

#include <atomic>
#include <cstdint>
#include <vector>

#include "display/display_surface.h"
#include "intro/event_trap.h"
#include "music/music_player.h"
#include "music/note_queue.h"
#include "music/sound_output.h"
#include "numeric/numeric_conventions.h"
#include "platform/platform.h"
#include "text/bitmap_font.h"
#include "text/credits_table.h"

struct Runtime {
    explicit Runtime(Platform& platform);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The seconds since midnight of the platform's time of day.
    float clock() { return secondsSinceMidnight(platform.timeOfDay()); }
    // "" or one removed keystroke.
    std::string pollKey() { return platform.pollKey(); }

    Platform& platform;
    std::atomic<bool> checkFlag{false};
    DisplaySurface surface;
    RandomGenerator random;
    NoteQueue noteQueue;
    SoundOutput sound;
    MusicPlayer music;
    EventTrap eventTrap;

    std::int16_t objectCount = 0;
    float phraseCounter = 0.0f;
    BitmapFont font;
    std::vector<std::uint8_t> picture;  // the picture buffer, created at the picture step
    CreditsTable credits;
};

// The work of a poll that found the check flag set: the platform's refresh and window events,
// then the music event.
void serviceEvents(Runtime& runtime);

// Runs before every step: its common path is one load of the check flag.
inline void pollEvents(Runtime& runtime) {
    if (!runtime.checkFlag.load(std::memory_order_acquire)) return;
    serviceEvents(runtime);
}
