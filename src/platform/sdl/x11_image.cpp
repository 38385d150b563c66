#include "platform/sdl/x11_image.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shmproto.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <array>
#include <bit>
#include <cstdint>
#include <new>
#include <string_view>

struct X11SharedImage::Connection {
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    void* memory = nullptr;
    bool attached = false;
    int shmOpcode = 0;  // the extension's major opcode, with which its requests begin
    std::array<unsigned long, 3> masks{};

    ~Connection() {
        if (attached) XShmDetach(display, &segment);
        if (image != nullptr) {
            image->data = nullptr;  // the shared memory is not the image's to free
            image->f.destroy_image(image);
        }
        if (memory != nullptr) shmdt(memory);
        if (gc != nullptr) XFreeGC(display, gc);
        if (attached) XSync(display, False);  // the server lets go of the memory before it is reused
    }
};

namespace {

bool attachRefused = false;

int noteAttachError(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

// Memory can be shared only with a server on this machine.
bool serverIsLocal() {
    const char* name = XDisplayName(nullptr);
    if (name == nullptr) return false;
    const std::string_view display(name);
    return display.starts_with(":") || display.starts_with("unix:");
}

bool nativeByteOrder(int order) {
    return (order == LSBFirst) == (std::endian::native == std::endian::little);
}

// One 8-bit channel into the bits of its mask.
std::uint32_t channel(std::uint8_t value, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t scaled =
        bits <= 8 ? std::uint32_t{value} >> (8 - bits) : std::uint32_t{value} << (bits - 8);
    return static_cast<std::uint32_t>((static_cast<unsigned long>(scaled) << shift) & mask);
}

}  // namespace

X11SharedImage::X11SharedImage(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {
    XImage* image = connection_->image;
    target_ = PixelTarget{static_cast<std::uint8_t*>(connection_->memory), image->bytes_per_line,
                          image->width, image->height, image->bits_per_pixel / 8};
}

X11SharedImage::~X11SharedImage() = default;

std::unique_ptr<X11SharedImage> X11SharedImage::create(SDL_Window* window, int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (width <= 0 || height <= 0 || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || !serverIsLocal()) {
        return nullptr;
    }
    // Short of memory, the window's own surface serves (or says so itself).
    std::unique_ptr<Connection> connection(new (std::nothrow) Connection);
    if (connection == nullptr) return nullptr;
    Connection& c = *connection;
    c.display = info.info.x11.display;
    c.window = info.info.x11.window;
    // SDL may pick a DirectColor visual, whose colour map it fills with straight ramps.
    XWindowAttributes attributes{};
    int firstEvent = 0;
    int firstError = 0;
    if (XShmQueryExtension(c.display) != True ||
        XQueryExtension(c.display, "MIT-SHM", &c.shmOpcode, &firstEvent, &firstError) != True ||
        XGetWindowAttributes(c.display, c.window, &attributes) == 0 || attributes.visual == nullptr ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor)) {
        return nullptr;
    }
    c.masks[0] = attributes.visual->red_mask;
    c.masks[1] = attributes.visual->green_mask;
    c.masks[2] = attributes.visual->blue_mask;
    c.image = XShmCreateImage(c.display, attributes.visual, static_cast<unsigned int>(attributes.depth),
                              ZPixmap, nullptr, &c.segment, static_cast<unsigned int>(width),
                              static_cast<unsigned int>(height));
    if (c.image == nullptr) return nullptr;
    const int bits = c.image->bits_per_pixel;
    if ((bits != 16 && bits != 24 && bits != 32) || !nativeByteOrder(c.image->byte_order)) return nullptr;

    const auto bytes = static_cast<std::size_t>(c.image->bytes_per_line) * static_cast<std::size_t>(height);
    c.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (c.segment.shmid < 0) return nullptr;
    void* memory = shmat(c.segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(static_cast<std::intptr_t>(-1))) {
        shmctl(c.segment.shmid, IPC_RMID, nullptr);
        return nullptr;
    }
    c.memory = memory;
    c.segment.shmaddr = static_cast<char*>(memory);
    c.segment.readOnly = False;
    c.image->data = c.segment.shmaddr;

    // A server that cannot reach the memory answers with an error, which would otherwise end
    // the program; the round trips before and after keep other requests' errors apart.
    XSync(c.display, False);
    attachRefused = false;
    const XErrorHandler previous = XSetErrorHandler(&noteAttachError);
    const Status status = XShmAttach(c.display, &c.segment);
    XSync(c.display, False);
    XSetErrorHandler(previous);
    shmctl(c.segment.shmid, IPC_RMID, nullptr);  // freed once both sides have let go of it
    if (status == 0 || attachRefused) return nullptr;
    c.attached = true;
    c.gc = XCreateGC(c.display, c.window, 0, nullptr);
    if (c.gc == nullptr) return nullptr;
    return std::unique_ptr<X11SharedImage>(new (std::nothrow) X11SharedImage(std::move(connection)));
}

std::uint32_t X11SharedImage::mapRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    const auto& masks = connection_->masks;
    return channel(red, masks[0]) | channel(green, masks[1]) | channel(blue, masks[2]);
}

// A frame's rectangles are written into Xlib's buffer under one lock of the display and sent
// together: a request each, as XShmPutImage writes it, but without its look-up of the extension
// and its two locks per rectangle, which cost as much as the rest of the frame's puts.
void X11SharedImage::put(std::span<const SDL_Rect> rects) {
    Connection& c = *connection_;
    Display* dpy = c.display;  // by this name Xlib's request macros find it
    const XImage& image = *c.image;
    LockDisplay(dpy);
    FlushGC(dpy, c.gc);
    for (const SDL_Rect& rect : rects) {
        xShmPutImageReq* request = nullptr;
        GetReq(ShmPutImage, request);
        request->reqType = static_cast<CARD8>(c.shmOpcode);
        request->shmReqType = X_ShmPutImage;
        request->drawable = static_cast<CARD32>(c.window);  // resource ids have 29 bits
        request->gc = static_cast<CARD32>(XGContextFromGC(c.gc));
        request->totalWidth = static_cast<CARD16>(image.width);
        request->totalHeight = static_cast<CARD16>(image.height);
        request->srcX = static_cast<CARD16>(rect.x);
        request->srcY = static_cast<CARD16>(rect.y);
        request->srcWidth = static_cast<CARD16>(rect.w);
        request->srcHeight = static_cast<CARD16>(rect.h);
        request->dstX = static_cast<INT16>(rect.x);
        request->dstY = static_cast<INT16>(rect.y);
        request->depth = static_cast<CARD8>(image.depth);
        request->format = static_cast<CARD8>(image.format);
        request->sendEvent = xFalse;
        request->shmseg = static_cast<CARD32>(c.segment.shmseg);
        request->offset = 0;  // the image begins the segment
    }
    // Only sent, as an extension sends its requests: XFlush would also try to read the connection,
    // two calls into the kernel a frame that find nothing; the events are fetched when the
    // connection wakes the retrace wait.
    _XSend(dpy, nullptr, 0);
    UnlockDisplay(dpy);
    SyncHandle();
}
