// The floor of a 60 Hz program that shows a frame every tick on X11: the sleep loop's deadlines,
// and at each tick one changed 16 x 1 rectangle put into a window with XPutImage and sent. The
// request carries its pixels, so no memory is shared that the next tick could change while the
// server reads it. Drawing nothing, it pays only what showing anything costs: the write that
// wakes the X server and the server's work on it. bench/run measures it beside the intro.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tick_deadline.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr int spanWidth = 16;

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "zarizuda-floor-present: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, 0, 0);
    XMapWindow(display, window);
    // One span of pixels, 32 bits each whatever the depth: XPutImage converts as needed.
    static char pixels[spanWidth * 4];
    XImage* image = XCreateImage(display, DefaultVisual(display, screen),
                                 static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0, pixels,
                                 spanWidth, 1, 32, 0);
    if (image == nullptr) {
        std::fprintf(stderr, "zarizuda-floor-present: cannot make an image\n");
        return 1;
    }
    GC gc = XCreateGC(display, window, 0, nullptr);

    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (unsigned tick = 0;; ++tick) {  // until bench/run ends it
        advanceOneTick(deadline);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        // A different span each tick, changed, as a star's would be.
        const int x = static_cast<int>(tick * spanWidth % (width - spanWidth));
        const int y = static_cast<int>(tick % height);
        std::memset(pixels, static_cast<int>(tick & 0xFFu), sizeof pixels);
        XPutImage(display, window, gc, image, 0, 0, x, y, spanWidth, 1);
        XFlush(display);
    }
}
