#pragma once
// The one runtime context: the driver's globals, the surface, the music and the random generator.
// The driver creates it and hands each scene only its scene context; tests create a fresh one
// per case.

#include <atomic>
#include <cstdint>
#include <optional>
#include <source_location>
#include <vector>

#include "display/display_surface.h"
#include "effects/scene_context.h"
#include "intro/event_trap.h"
#include "music/music_player.h"
#include "music/note_queue.h"
#include "music/sound_output.h"
#include "numeric/numeric_conventions.h"
#include "platform/platform.h"
#include "text/bitmap_font.h"
#include "text/credits_table.h"

struct Runtime : SceneEvents {
    explicit Runtime(Platform& platform);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Polls, then blocks until a retrace tick presents the surface, polling at every wake-up.
    void waitVerticalRetrace() override;
    // Polls, then takes one key if one was waiting.
    bool keyPressed() override;
    // What the scenes are given.
    SceneContext scene() { return SceneContext{surface, random, platform, *this}; }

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
    // The driver's step under way, which a failure without a location of its own reports.
    std::optional<std::source_location> runningStep;
};

// The work of a poll that found the check flag set: the platform's refresh and window events,
// then the music event.
void serviceEvents(Runtime& runtime);

// The event poll, run where time passes (in every wait), once in every pass of a frame loop and
// between the driver's steps. Its common path is one load of the check flag.
inline void pollEvents(Runtime& runtime) {
    if (!runtime.checkFlag.load(std::memory_order_acquire)) return;
    serviceEvents(runtime);
}
