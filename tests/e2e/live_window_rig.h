#pragma once
// What a player does to the intro's window and sees of it, on a private X server: a window manager
// that closes and resizes windows, keys and mouse motion through the XTEST extension, the window's
// pixels as the screen shows them, and another window laid over it. Also the capture tool's frames
// of the same run, which the screen is compared with, and the System V shared memory a process
// left behind.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "support/temporary_directory.h"
#include "support/xvfb_server.h"

using WindowId = unsigned long;

// Openbox on the server, with a home of its own (no user's configuration); gone with the object.
class WindowManager {
public:
    explicit WindowManager(const XvfbServer& x);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool running() const { return running_; }

private:
    TemporaryDirectory home_;
    pid_t pid_ = -1;
    bool running_ = false;
};

struct WindowPlace {
    int x = 0;  // the inside of the window, on the screen
    int y = 0;
    int width = 0;
    int height = 0;
};

// One connection to the server, for one thread.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    bool connected() const { return display_ != nullptr; }

    bool windowManagerRunning();
    std::optional<WindowPlace> place(WindowId window);
    // The part of the screen the window covers, as the screen shows it; or an area of it.
    std::optional<Screenshot> grab(WindowId window);
    std::optional<Screenshot> grabArea(WindowId window, int x, int y, int width, int height);

    void focus(WindowId window);
    // The window the window manager takes as the active one (that its keys such as Alt+F4 act
    // on), once it is this one; false when it is not within the time.
    bool becomesActive(WindowId window, std::chrono::milliseconds deadline);
    // Presses and releases keys (X keysym names) as a chord: the first ones held while the last is
    // pressed. Returns when the server has them, the moment the player pressed.
    std::chrono::steady_clock::time_point press(const std::vector<std::string>& keys);
    void moveMouseTo(int x, int y);
    // Another client's window above everything on that area, painted white; gone with uncover().
    void cover(const WindowPlace& area);
    void uncover();

private:
    void* display_ = nullptr;  // Display*, kept out of this header
    WindowId cover_ = 0;
};

// The capture tool's frames of a run with the same folder and keys, one palette-mapped RGB image of
// the 640 x 480 surface each.
struct SurfaceImage {
    static constexpr int width = 640;
    static constexpr int height = 480;
    std::vector<std::array<std::uint8_t, 3>> rgb;  // width * height
    const std::array<std::uint8_t, 3>& at(int x, int y) const {
        return rgb[static_cast<std::size_t>(y * width + x)];
    }
};
std::vector<SurfaceImage> capturedFrames(const std::filesystem::path& folder, const std::string& keys,
                                         int firstTick, int lastTick);

// The pixels of the surface that are the same in every one of the frames: what the screen must show
// at any of those moments. Pixels that change (the moving dots) are left out.
struct StillPicture {
    SurfaceImage image;
    std::vector<bool> still;  // width * height
};
StillPicture stillPartOf(const std::vector<SurfaceImage>& frames);

// How the window's pixels differ from the still picture, shown centred at the largest whole scale
// that fits the window, on black: "" when they do not. Pixels in the dots' colour are not compared.
std::string differenceFrom(const StillPicture& picture, const Screenshot& window);

// The System V shared-memory segments that a process created and that still exist.
std::vector<int> sharedMemoryCreatedBy(pid_t pid);

// The descriptors a game started in the folder found open, as it wrote them there.
std::vector<int> descriptorsTheGameFound(const std::filesystem::path& folder);
