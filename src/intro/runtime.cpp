#include "intro/runtime.h"

namespace {

void waitForRetrace(Runtime& runtime) {
    pollEvents(runtime);
    while (!runtime.platform.waitForRetrace(runtime.surface)) pollEvents(runtime);
    pollEvents(runtime);
}

}  // namespace

Runtime::Runtime(Platform& platformToUse)
    : platform(platformToUse),
      sound(noteQueue, checkFlag),
      music(sound, [this] { platform.waitForSoundProgress(); }),
      eventTrap(sound, checkFlag) {
    platform.connect(checkFlag);
    sound.setWaker([this] { platform.wake(); });
    surface.setRetraceWait([this] { waitForRetrace(*this); });
}

void serviceEvents(Runtime& runtime) {
    runtime.checkFlag.store(false, std::memory_order_release);
    runtime.platform.service(runtime.surface);
    runtime.eventTrap.poll();
}
