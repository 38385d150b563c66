#pragma once
// The parts of the tune as the driver wires them, on a virtual platform.

#include <atomic>

#include "music/music_player.h"
#include "music/note_queue.h"
#include "music/sound_output.h"
#include "platform/virtual/virtual_platform.h"

struct TuneParts {
    explicit TuneParts(VirtualPlatform& platformToUse) : platform(platformToUse) {}
    VirtualPlatform& platform;
    NoteQueue noteQueue;
    std::atomic<bool> checkFlag{false};
    SoundOutput sound{noteQueue, checkFlag};
    MusicPlayer music{sound, [this] { platform.waitForSoundProgress(); }};
    float phraseCounter = 0.0f;
};
