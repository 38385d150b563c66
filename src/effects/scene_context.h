#pragma once
// What a scene is given: the surface it draws on, the random generator, the clocks, and the two
// moments where the outside world comes in, the key test and the retrace wait. The driver builds
// it from its runtime context; a scene never sees more.

#include <cstdint>

#include "display/display_surface.h"
#include "numeric/numeric_conventions.h"
#include "platform/platform.h"

// The driver's side of the two moments; both run its event poll.
class SceneEvents {
public:
    virtual ~SceneEvents() = default;
    // Blocks until the next retrace tick, which presents the surface as it then stands.
    virtual void waitVerticalRetrace() = 0;
    // True when a key was waiting; that key is taken out of the buffer.
    virtual bool keyPressed() = 0;
};

struct SceneContext {
    DisplaySurface& surface;
    RandomGenerator& random;
    PlatformClock& clock;
    SceneEvents& events;

    float secondsSinceMidnight() { return ::secondsSinceMidnight(clock.timeOfDay()); }
    // Does not fall back at midnight.
    double steadySeconds() { return clock.steadySeconds(); }
    void waitVerticalRetrace() { events.waitVerticalRetrace(); }
    bool keyPressed() { return events.keyPressed(); }
};
