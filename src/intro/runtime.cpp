#include "intro/runtime.h"

Runtime::Runtime(Platform& platformToUse)
    : platform(platformToUse),
      sound(noteQueue, checkFlag),
      music(sound,
            [this] {
                // The wait for sound progress is where the tune's time passes while a phrase
                // is queued; the music event itself is held until the phrase is in.
                platform.waitForSoundProgress();
                pollEvents(*this);
            }),
      eventTrap(sound, checkFlag) {
    platform.connect(checkFlag);
}

// Where a frame is presented: the platform shows the surface as the retrace tick begins.
void Runtime::waitVerticalRetrace() {
    pollEvents(*this);
    while (!platform.waitForRetrace(surface)) pollEvents(*this);
    pollEvents(*this);
}

bool Runtime::keyPressed() {
    pollEvents(*this);
    return !platform.pollKey().empty();
}

void serviceEvents(Runtime& runtime) {
    runtime.checkFlag.store(false, std::memory_order_release);
    runtime.platform.service(runtime.surface);
    runtime.eventTrap.poll();
}
