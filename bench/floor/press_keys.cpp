// Presses keys in the focused window through the X server's test extension and prints, for each
// press, the moment it was sent (CLOCK_REALTIME, ns): bench/run pairs them with the moments the
// intro fetched the key events, which the frame timer records. The presses come at odd intervals
// so that they fall at every phase of the 60 Hz tick.
//
//   zarizuda-press-keys COUNT KEYSYM [FINAL_KEYSYM]

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

long long nowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void sleepMs(long milliseconds) {
    const timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

// Press and release; the moment printed is just before the press is sent.
bool press(Display* display, const char* name) {
    const KeySym symbol = XStringToKeysym(name);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) {
        std::fprintf(stderr, "unknown key %s\n", name);
        return false;
    }
    const long long sent = nowNs();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
    std::printf("%lld\n", sent);
    sleepMs(30);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s COUNT KEYSYM [FINAL_KEYSYM]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const int count = std::atoi(argv[1]);
    unsigned seed = 12345;
    for (int i = 0; i < count; ++i) {
        if (!press(display, argv[2])) return 1;
        seed = seed * 1103515245u + 12345u;
        sleepMs(70 + static_cast<long>((seed >> 16) % 37));  // 1/60 s is 16.7 ms: every phase
    }
    if (argc > 3 && !press(display, argv[3])) return 1;
    XCloseDisplay(display);
    return 0;
}
