#pragma once
// The display server's connection under SDL's window, so that the main thread's one sleep can
// watch it and wake as soon as the server sends something: the X connection's descriptor, or the
// Wayland display's. On X11 everything that arrives shows on the descriptor or in Xlib's queue,
// so events are fetched only then. Wayland's events are still fetched once a tick as well: SDL
// sends its requests to the compositor when it fetches, and that cannot be tried here.

struct SDL_Window;

class DisplayConnection {
public:
    // Looks the connection up under an open window; without one, descriptor() stays -1.
    void attach(SDL_Window* window);
    void detach();

    int descriptor() const { return descriptor_; }
    // Whether eventsWaiting() and the descriptor together tell of every event (X11).
    bool tellsOfEveryEvent() const { return xDisplay_ != nullptr; }
    // Events already taken off the connection that nobody has fetched: in SDL's queue, or read
    // into Xlib's by a round trip. The connection's descriptor does not show them.
    bool eventsWaiting() const;

private:
    void* xDisplay_ = nullptr;  // the Display of Xlib, on X11
    int descriptor_ = -1;
};
