#pragma once
// The display server's connection under SDL's window, so that the main thread's one sleep can
// watch it and fetch window events only when the server has sent some: the X connection's
// descriptor, or the Wayland display's. Other drivers have none, and their events are fetched
// once a tick.

struct SDL_Window;

class DisplayConnection {
public:
    // Looks the connection up under an open window; without one, descriptor() stays -1.
    void attach(SDL_Window* window);
    void detach();

    int descriptor() const { return descriptor_; }
    // Events already taken off the connection that nobody has fetched: in SDL's queue, or read
    // into Xlib's by a round trip. The connection's descriptor does not show them.
    bool eventsWaiting() const;

private:
    void* xDisplay_ = nullptr;  // the Display of Xlib, on X11
    int descriptor_ = -1;
};
