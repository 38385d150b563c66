// The floor of a 60 Hz program that shows a frame every tick on X11: the sleep loop's deadlines,
// and at each tick one 16 x 1 rectangle of an image in shared memory put into a window and sent,
// without waiting for the server. Drawing nothing, it pays only what showing anything costs:
// the write that wakes the X server. bench/run measures it beside the bare sleep loop, as it
// measures the intro.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tick_deadline.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr int spanWidth = 16;

int fail(const char* what) {
    std::fprintf(stderr, "zarizuda-floor-present: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return fail("cannot open the display");
    if (XShmQueryExtension(display) != True) return fail("the X server does not share memory");
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, 0, 0);
    XMapWindow(display, window);
    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                    static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                                    &segment, width, height);
    if (image == nullptr) return fail("cannot make a shared image");
    segment.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (segment.shmid < 0) return fail("cannot make shared memory");
    void* memory = shmat(segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(static_cast<std::intptr_t>(-1))) return fail("cannot attach it");
    segment.shmaddr = image->data = static_cast<char*>(memory);
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);  // freed when both sides let go
    GC gc = XCreateGC(display, window, 0, nullptr);

    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (unsigned tick = 0;; ++tick) {  // until bench/run ends it
        advanceOneTick(deadline);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        // A different span each tick, changed, as a star's would be.
        const int x = static_cast<int>(tick * spanWidth % (width - spanWidth));
        const int y = static_cast<int>(tick % height);
        const int pixelBytes = image->bits_per_pixel / 8;
        std::memset(image->data + y * image->bytes_per_line + x * pixelBytes, static_cast<int>(tick & 0xFFu),
                    static_cast<std::size_t>(spanWidth * pixelBytes));
        XShmPutImage(display, window, gc, image, x, y, x, y, spanWidth, 1, False);
        XFlush(display);
    }
}
