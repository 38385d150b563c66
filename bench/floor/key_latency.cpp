// Times, from the outside, how long the intro takes from a key press to the end of its star
// scene. For each press it starts the intro, waits until the star scene has been drawing for a
// while, waits for one of its frames and then a random part of a frame, presses a key through
// the X server's test extension, and watches the window's damage: the first time the window
// changes by at least half the surface at once (the picture step after the scene), the scene has
// ended. Public calls only (XTest, Damage, XFixes); the intro is the binary as shipped.
//
//   zarizuda-key-latency PRESSES RUN_FOLDER INTRO
// Prints one line a press: the delay in ms and the frames the window showed from the press to
// the scene's end, that one included (damage more than 4 ms apart is another frame); or "none"
// when the scene did not end within 2 s.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr double frameMs = 1000.0 / 60.0;
constexpr long sceneEndArea = 640L * 480L / 2;  // a star frame changes a few hundred tiles at most
constexpr double sameFrameMs = 4.0;             // a frame's rectangles come within a millisecond

struct PressTimed {
    double delayMs = -1;  // negative: the scene did not end
    int frames = 0;
};

double nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void sleepMs(double milliseconds) {
    const auto nanoseconds = static_cast<long long>(milliseconds * 1e6);
    const timespec pause{static_cast<time_t>(nanoseconds / 1000000000LL),
                         static_cast<long>(nanoseconds % 1000000000LL)};
    nanosleep(&pause, nullptr);
}

// The window of the intro is gone by the time its damage is destroyed: such errors are expected.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

struct Watch {
    Display* display;
    int damageEvent;
};

// Waits up to `timeoutMs` for the next event of the connection; false when none came.
bool nextEvent(Display* display, XEvent& event, double timeoutMs) {
    const double until = nowMs() + timeoutMs;
    while (XPending(display) == 0) {
        const double left = until - nowMs();
        if (left <= 0) return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left) + 1);
    }
    XNextEvent(display, &event);
    return true;
}

// The area of what changed since the last call, taken off the damage.
long takeDamagedArea(Display* display, Damage damage) {
    const XserverRegion region = XFixesCreateRegion(display, nullptr, 0);
    XDamageSubtract(display, damage, None, region);
    int count = 0;
    XRectangle* rectangles = XFixesFetchRegion(display, region, &count);
    long area = 0;
    for (int i = 0; i < count; ++i) area += long{rectangles[i].width} * rectangles[i].height;
    if (rectangles != nullptr) XFree(rectangles);
    XFixesDestroyRegion(display, region);
    return area;
}

pid_t startIntro(const char* folder, const char* intro) {
    const pid_t child = fork();
    if (child != 0) return child;
    if (chdir(folder) != 0) _exit(127);
    const int input = open("/dev/null", O_RDONLY);
    const int output = open("said", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0) _exit(127);
    dup2(input, 0);
    dup2(output, 1);
    dup2(output, 2);
    execl(intro, intro, static_cast<char*>(nullptr));
    _exit(127);
}

// The intro's window once it is mapped (the first top-level window mapped after the start).
Window mappedWindow(Display* display) {
    XEvent event;
    const double until = nowMs() + 10000;
    while (nowMs() < until) {
        if (!nextEvent(display, event, until - nowMs())) break;
        if (event.type == MapNotify) return event.xmap.window;
    }
    return None;
}

PressTimed timeOnePress(const Watch& watch, const char* folder, const char* intro, KeyCode key,
                        std::mt19937& random) {
    Display* display = watch.display;
    const pid_t child = startIntro(folder, intro);
    const Window window = mappedWindow(display);
    PressTimed timed;
    if (window != None) {
        const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XEvent event;
        const double settled = nowMs() + 600;  // the first frames draw the whole window
        while (nowMs() < settled) {
            if (nextEvent(display, event, settled - nowMs()) && event.type == watch.damageEvent)
                takeDamagedArea(display, damage);
        }
        // A frame of the star scene, then a random phase of the next one.
        while (nextEvent(display, event, 1000) && event.type != watch.damageEvent) {}
        takeDamagedArea(display, damage);
        sleepMs(std::uniform_real_distribution<double>(0.0, frameMs)(random));
        const double pressed = nowMs();
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XFlush(display);
        const double until = pressed + 2000;
        double lastDamage = 0;
        while (nowMs() < until) {
            if (!nextEvent(display, event, until - nowMs())) break;
            if (event.type != watch.damageEvent) continue;
            const double now = nowMs();
            if (now - lastDamage > sameFrameMs) ++timed.frames;
            lastDamage = now;
            if (takeDamagedArea(display, damage) >= sceneEndArea) {
                timed.delayMs = now - pressed;
                break;
            }
        }
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XDamageDestroy(display, damage);
        XSync(display, False);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XSync(display, True);  // the events of this intro's window
    return timed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PRESSES RUN_FOLDER INTRO\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "zarizuda-key-latency: cannot open the display\n");
        return 1;
    }
    int damageEvent = 0;
    int damageError = 0;
    int fixesEvent = 0;
    int fixesError = 0;
    int unused = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError) ||
        !XFixesQueryExtension(display, &fixesEvent, &fixesError) ||
        !XTestQueryExtension(display, &unused, &unused, &unused, &unused)) {
        std::fprintf(stderr, "zarizuda-key-latency: the X server lacks Damage, XFixes or XTest\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const KeyCode space = XKeysymToKeycode(display, XStringToKeysym("space"));
    const Watch watch{display, damageEvent + XDamageNotify};
    std::mt19937 random(static_cast<unsigned>(getpid()));
    const int presses = std::atoi(argv[1]);
    for (int i = 0; i < presses; ++i) {
        const PressTimed timed = timeOnePress(watch, argv[2], argv[3], space, random);
        if (timed.delayMs < 0)
            std::printf("none\n");
        else
            std::printf("%.2f %d\n", timed.delayMs, timed.frames);
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
