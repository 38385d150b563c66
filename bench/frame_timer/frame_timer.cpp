// Preloaded into the intro by bench/run: records the moment of every presented frame, so the
// real binary is measured as it is, without a line of benchmark code in it. A frame is
// presented through a renderer, by updating SDL's window surface, whole or in part, or as a
// burst of shared-memory images put to the X server, one for each changed rectangle, either
// through XShmPutImage or written straight into Xlib's request buffer and sent with _XSend. It
// also records the moment each key press is handed to the intro by SDL_PollEvent.

#include <X11/Xlibint.h>
#include <X11/extensions/shmproto.h>
#include <dlfcn.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
struct SDL_Renderer;
struct SDL_Window;
struct SDL_Rect;
union SDL_Event;
}

namespace {

FILE* frameLog() {
    static FILE* log = [] {
        const char* path = std::getenv("ZARIZUDA_BENCH_FRAMES");
        return path != nullptr ? std::fopen(path, "w") : nullptr;
    }();
    return log;
}

long long nowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The moments are kept in memory and written when the intro exits (or the buffer is full): a
// write to the log each frame would cost the intro a call into the kernel a frame, about half
// as much again as the floor it is measured against. The first frame, and the first after each
// key the intro fetched, are written at once: the start-up time and the moment a scene ended on
// its key are read while the intro runs.
constexpr std::size_t bufferedFrames = 1 << 16;
long long frames[bufferedFrames];
std::size_t framesBuffered = 0;
bool writeNext = true;

void writeBufferedFrames() {
    if (framesBuffered == 0) return;  // nor is the log opened: every program preloaded exits here
    FILE* log = frameLog();
    if (log == nullptr) return;
    for (std::size_t i = 0; i < framesBuffered; ++i) std::fprintf(log, "%lld\n", frames[i]);
    std::fflush(log);
    framesBuffered = 0;
}

struct WrittenAtExit {
    ~WrittenAtExit() { writeBufferedFrames(); }
} writtenAtExit;

void recordFrame(long long at) {
    if (frameLog() == nullptr) return;
    frames[framesBuffered++] = at;
    if (writeNext || framesBuffered == bufferedFrames) {
        writeBufferedFrames();
        writeNext = false;
    }
}

void recordFrame() { recordFrame(nowNs()); }

FILE* keyLog() {
    static FILE* log = [] {
        const char* path = std::getenv("ZARIZUDA_BENCH_KEYS");
        return path != nullptr ? std::fopen(path, "w") : nullptr;
    }();
    return log;
}

// SDL_KEYDOWN; an event's first member is its 32-bit type.
constexpr std::uint32_t keyDownEvent = 0x300;

// The rectangles of one frame are put within microseconds; frames are milliseconds apart.
constexpr long long burstGapNs = 2000000;

template <typename Function>
Function nextDefinition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// A frame's first put of a burst: the moment the frame is presented.
void recordPut() {
    static long long lastPut = 0;
    const long long now = nowNs();
    if (now - lastPut > burstGapNs) recordFrame(now);
    lastPut = now;
}

// The shared-memory extension's major opcode, once the program has asked for it.
int shmOpcode = -1;

// Whether the requests queued in [begin, end) include a shared-memory put. Each request gives
// its length in 4-byte units in its second 16-bit word, or 0 and a 32-bit length after it.
bool holdsSharedPut(const char* begin, const char* end) {
    const char* request = begin;
    while (shmOpcode >= 0 && end - request >= 4) {
        const auto major = static_cast<unsigned char>(request[0]);
        const auto minor = static_cast<unsigned char>(request[1]);
        if (major == shmOpcode && minor == X_ShmPutImage) return true;
        std::uint16_t units = 0;
        std::memcpy(&units, request + 2, sizeof units);
        std::uint64_t length = std::uint64_t{units} * 4;
        if (units == 0) {
            if (end - request < 8) return false;
            std::uint32_t longUnits = 0;
            std::memcpy(&longUnits, request + 4, sizeof longUnits);
            length = std::uint64_t{longUnits} * 4;
        }
        if (length < 4 || length > static_cast<std::uint64_t>(end - request)) return false;
        request += length;
    }
    return false;
}

}  // namespace

extern "C" {

void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static const auto next = nextDefinition<Present>("SDL_RenderPresent");
    next(renderer);
    recordFrame();
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    using Update = int (*)(SDL_Window*);
    static const auto next = nextDefinition<Update>("SDL_UpdateWindowSurface");
    const int result = next(window);
    recordFrame();
    return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    using Update = int (*)(SDL_Window*, const SDL_Rect*, int);
    static const auto next = nextDefinition<Update>("SDL_UpdateWindowSurfaceRects");
    const int result = next(window, rects, count);
    recordFrame();
    return result;
}

int SDL_PollEvent(SDL_Event* event) {
    using Poll = int (*)(SDL_Event*);
    static const auto next = nextDefinition<Poll>("SDL_PollEvent");
    const int result = next(event);
    if (result == 1 && event != nullptr) {
        std::uint32_t type = 0;
        std::memcpy(&type, event, sizeof type);
        if (type == keyDownEvent) {
            if (FILE* log = keyLog()) {
                std::fprintf(log, "%lld\n", nowNs());
                std::fflush(log);
            }
            writeNext = true;
        }
    }
    return result;
}

// The X types as the ABI passes them: Display*, Drawable, GC, XImage*, Bool.
int XShmPutImage(void* display, unsigned long drawable, void* gc, void* image, int sourceX, int sourceY,
                 int x, int y, unsigned int width, unsigned int height, int sendEvent) {
    using Put =
        int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int, unsigned int, int);
    static const auto next = nextDefinition<Put>("XShmPutImage");
    recordPut();
    return next(display, drawable, gc, image, sourceX, sourceY, x, y, width, height, sendEvent);
}

Bool XQueryExtension(Display* display, _Xconst char* name, int* major, int* firstEvent, int* firstError) {
    using Query = Bool (*)(Display*, _Xconst char*, int*, int*, int*);
    static const auto next = nextDefinition<Query>("XQueryExtension");
    const Bool found = next(display, name, major, firstEvent, firstError);
    if (found && name != nullptr && std::strcmp(name, "MIT-SHM") == 0) shmOpcode = *major;
    return found;
}

void _XSend(Display* display, _Xconst char* data, long size) {
    using Send = void (*)(Display*, _Xconst char*, long);
    static const auto next = nextDefinition<Send>("_XSend");
    if (holdsSharedPut(display->buffer, display->bufptr)) recordPut();
    next(display, data, size);
}

}  // extern "C"
