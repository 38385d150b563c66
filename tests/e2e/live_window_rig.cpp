/*
 * Puts a window manager, a player's hands and eyes, and a reference picture around a program
 * running on an X server. WindowManager forks openbox and waits through a short-lived XClient
 * until it answers. The methods of an XClient share one display connection, which must be open
 * before they are called; the screenshots ask place() for the window's position first, then read
 * the root window. The reference goes from capturedFrames() through stillPartOf() into
 * differenceFrom(), which holds it against a screenshot. The last two functions read what a
 * finished run left in the system's shared-memory table and in its folder.
 */
#include "live_window_rig.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <bit>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/built_files.h"
#include "support/png_reader.h"

namespace fs = std::filesystem;

namespace {

Display* dpy(void* display) { return static_cast<Display*>(display); }

// Brings one colour channel of a pixel to 8 bits, whatever the visual's masks. With mask 0xF800
// and pixel 0xFFFF, the shift by 11 leaves 31 in 5 bits, and 31 << 3 gives 248; an 8-bit channel
// comes through unchanged.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
    const int bits = std::popcount(mask);
    return static_cast<std::uint8_t>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
}

std::string binDir() { return builtProgramsFolder().string(); }

}  // namespace

// ---- The window manager ---------------------------------------------------------------------

WindowManager::WindowManager(const XvfbServer& x) {
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // as the X server's: gone with a test that died
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::setenv("DISPLAY", x.display().c_str(), 1);
        ::setenv("HOME", home_.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // A failed fork leaves running_ false, which is how a caller learns of it.
    if (pid_ < 0) return;
    XClient client(x.display());
    // At most 100 tries 100 ms apart, about ten seconds. Without a connection the loop ends at
    // once and running_ stays false.
    for (int attempt = 0; attempt < 100 && client.connected(); ++attempt) {
        if (client.windowManagerRunning()) {
            running_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The wait reaps the child and also keeps the order: home_ is removed only after this body, when
// openbox no longer uses it.
WindowManager::~WindowManager() {
    // The guard matters: kill() with -1 would signal every process the user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

// ---- The player's connection ------------------------------------------------------------------

XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

// Closing the connection also makes the server destroy the windows it created, so a cover still up
// goes too.
XClient::~XClient() {
    if (display_ != nullptr) XCloseDisplay(dpy(display_));
}

bool XClient::windowManagerRunning() {
    Display* d = dpy(display_);
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A missing property is still Success, but with no items, so the count has to be checked as
    // well.
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       count == 1;
    if (data != nullptr) XFree(data);
    return found;
}

std::optional<WindowPlace> XClient::place(WindowId window) {
    Display* d = dpy(display_);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, window, &attributes) == 0) return std::nullopt;
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // The window's inner corner is translated to the root because the attributes give x and y
    // relative to the parent, which is the window manager's frame once the window has been put in
    // one.
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return std::nullopt;
    return WindowPlace{x, y, attributes.width, attributes.height};
}

std::optional<Screenshot> XClient::grab(WindowId window) {
    const auto where = place(window);
    if (!where) return std::nullopt;
    return grabArea(window, 0, 0, where->width, where->height);
}

// x and y count from the window's inner corner, whose place is asked anew on each call, so a moved
// window is followed. The area must lie wholly on the screen, or the server refuses the request
// with BadMatch.
std::optional<Screenshot> XClient::grabArea(WindowId window, int x, int y, int width, int height) {
    Display* d = dpy(display_);
    const auto where = place(window);
    if (!where) return std::nullopt;
    // From the root window: what the screen shows there, whatever lies on top.
    XImage* image =
        XGetImage(d, DefaultRootWindow(d), where->x + x, where->y + y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    Screenshot shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.reserve(static_cast<std::size_t>(width * height * 3));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            shot.rgb.push_back(channel(pixel, image->red_mask));
            shot.rgb.push_back(channel(pixel, image->green_mask));
            shot.rgb.push_back(channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return shot;
}

// Sets the X focus directly; the window must be viewable by then. The sync returns once the server
// has handled both requests, not once the window manager has taken note, which is what
// becomesActive() waits for.
void XClient::focus(WindowId window) {
    Display* d = dpy(display_);
    XRaiseWindow(d, window);
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    XSync(d, False);
}

bool XClient::becomesActive(WindowId window, std::chrono::milliseconds deadline) {
    Display* d = dpy(display_);
    const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        WindowId found = 0;
        // Xlib hands over format 32 items as longs, also where a long has 64 bits, so the data is
        // read as unsigned long.
        if (XGetWindowProperty(d, DefaultRootWindow(d), active, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &after, &data) == Success &&
            count == 1 && format == 32)
            found = *reinterpret_cast<unsigned long*>(data);
        if (data != nullptr) XFree(data);
        if (found == window) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// For Alt_L and F4 the order is Alt down, F4 down, F4 up, Alt up.
std::chrono::steady_clock::time_point XClient::press(const std::vector<std::string>& keys) {
    Display* d = dpy(display_);
    std::vector<KeyCode> codes;
    // Only the key itself is looked up, without modifiers: a symbol that needs Shift needs Shift
    // named before it.
    for (const std::string& key : keys) codes.push_back(XKeysymToKeycode(d, XStringToKeysym(key.c_str())));
    for (const KeyCode code : codes) XTestFakeKeyEvent(d, code, True, CurrentTime);
    // The time is taken after this round trip, so latencies measured from it leave out the way of
    // the key presses to the server.
    XSync(d, False);
    const auto pressed = std::chrono::steady_clock::now();
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(d, *code, False, CurrentTime);
    XSync(d, False);
    return pressed;
}

void XClient::moveMouseTo(int x, int y) {
    Display* d = dpy(display_);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    // A flush sends the motion without waiting for an answer, so a fast loop of moves is not
    // slowed by round trips.
    XFlush(d);
}

// cover_ holds a single window, so uncover() comes before the next cover().
void XClient::cover(const WindowPlace& area) {
    Display* d = dpy(display_);
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // placed where asked, not by the window manager
    attributes.background_pixel = WhitePixel(d, screen);
    cover_ = XCreateWindow(d, DefaultRootWindow(d), area.x, area.y, static_cast<unsigned>(area.width),
                           static_cast<unsigned>(area.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(d, cover_);
    XSync(d, False);
}

void XClient::uncover() {
    if (cover_ == 0) return;
    Display* d = dpy(display_);
    XDestroyWindow(d, cover_);
    XSync(d, False);
    cover_ = 0;
}

// ---- The capture tool's frames --------------------------------------------------------------

std::vector<SurfaceImage> capturedFrames(const fs::path& folder, const std::string& keys, int firstTick,
                                         int lastTick) {
    TemporaryDirectory frames;
    // A shell runs this line: the paths stand in single quotes and must contain none, and keys
    // goes in bare.
    const std::string command = "'" + binDir() + "/zarizuda-capture' --dir '" + folder.string() +
                                "' --clock 43200 --keys " + keys + " --until " + std::to_string(lastTick) +
                                " --frames '" + frames.path().string() + "' >/dev/null 2>&1";
    std::vector<SurfaceImage> images;
    if (std::system(command.c_str()) != 0) return images;
    for (int tick = firstTick; tick <= lastTick; ++tick) {
        std::ostringstream name;
        // Pads the tick to six digits: 160 has three, so three zeros go before it and the name is
        // frame-000160.png.
        name << "frame-" << std::string(6 - std::min<std::size_t>(6, std::to_string(tick).size()), '0')
             << tick << ".png";
        const auto frame = readFrameFile(frames / name.str());
        // One unreadable or wrongly sized frame empties the whole result, so a caller gets the
        // full range or nothing.
        if (!frame || frame->width != SurfaceImage::width || frame->height != SurfaceImage::height) return {};
        SurfaceImage image;
        image.rgb.reserve(frame->indices.size());
        for (const std::uint8_t index : frame->indices) image.rgb.push_back(frame->palette.at(index));
        images.push_back(std::move(image));
    }
    return images;
}

// Needs at least one frame, since the first is the reference. A pixel that differs once stays
// marked as moving, even if later frames show its first colour again.
StillPicture stillPartOf(const std::vector<SurfaceImage>& frames) {
    StillPicture picture{frames.front(), std::vector<bool>(frames.front().rgb.size(), true)};
    for (const SurfaceImage& frame : frames)
        for (std::size_t i = 0; i < frame.rgb.size(); ++i)
            if (frame.rgb[i] != picture.image.rgb[i]) picture.still[i] = false;
    return picture;
}

std::string differenceFrom(const StillPicture& picture, const Screenshot& window) {
    // A 1300 x 1000 window gives min(2, 2) = 2, with margins of 10 at the left and 20 at the top;
    // 800 x 600 gives scale 1 with margins of 80 and 60. A window smaller than the surface keeps
    // scale 1.
    const int scale =
        std::max(1, std::min(window.width / SurfaceImage::width, window.height / SurfaceImage::height));
    const int left = (window.width - SurfaceImage::width * scale) / 2;
    const int top = (window.height - SurfaceImage::height * scale) / 2;
    constexpr std::array<std::uint8_t, 3> black{0, 0, 0};
    constexpr std::array<std::uint8_t, 3> dotColour{190, 255, 255};
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            // The sign is tested before dividing because integer division rounds towards zero:
            // with left 10 and scale 2, x = 9 would give -1 / 2 = 0 and pass for the first column.
            const int sx = x - left >= 0 ? (x - left) / scale : -1;
            const int sy = y - top >= 0 ? (y - top) / scale : -1;
            const bool inside = sx >= 0 && sy >= 0 && sx < SurfaceImage::width && sy < SurfaceImage::height;
            if (inside && !picture.still[static_cast<std::size_t>(sy * SurfaceImage::width + sx)]) continue;
            // The dots run on their orbit by the clock of the run: a dot may be anywhere on it.
            if (inside && window.at(x, y) == dotColour) continue;
            // Outside the surface the margin is compared too, and has to be black.
            const auto& wanted = inside ? picture.image.at(sx, sy) : black;
            if (window.at(x, y) == wanted) continue;
            // Every wrong pixel is counted, but only the first in reading order, row by row, is
            // described.
            if (wrong++ == 0) {
                const auto got = window.at(x, y);
                first << "window pixel (" << x << ", " << y << ") shows " << int{got[0]} << "," << int{got[1]}
                      << "," << int{got[2]} << " instead of " << int{wanted[0]} << "," << int{wanted[1]}
                      << "," << int{wanted[2]};
            }
        }
    }
    if (wrong == 0) return "";
    std::ostringstream text;
    text << wrong << " pixels of the " << window.width << " x " << window.height << " window differ at scale "
         << scale << "; the first: " << first.str();
    return text.str();
}

// ---- What a run leaves behind -----------------------------------------------------------------

std::vector<int> sharedMemoryCreatedBy(pid_t pid) {
    // key shmid perms size cpid lpid ...
    std::ifstream table("/proc/sysvipc/shm");
    std::string header;
    std::getline(table, header);
    std::vector<int> segments;
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        long key = 0;
        int id = 0;
        int perms = 0;
        unsigned long size = 0;
        pid_t creator = 0;
        // Only the first five columns are read, as the creator's pid is the fifth. The entry
        // outlives its creator, so this works after the process has ended.
        if (fields >> key >> id >> perms >> size >> creator && creator == pid) segments.push_back(id);
    }
    return segments;
}

std::vector<int> descriptorsTheGameFound(const fs::path& folder) {
    std::ifstream list(folder / "descriptors.txt");
    std::vector<int> found;
    // Keeps the file's order, so two lists compare equal only when they were written in the same
    // order. A missing file gives an empty list.
    for (int fd = 0; list >> fd;) found.push_back(fd);
    return found;
}
