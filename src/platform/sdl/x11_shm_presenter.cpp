#include "platform/sdl/x11_shm_presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <array>
#include <bit>
#include <cstdint>
#include <new>
#include <string_view>

struct X11ShmPresenter::Connection {
    SDL_Window* sdlWindow = nullptr;
    Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int completionType = 0;
    GC gc = nullptr;
    std::array<unsigned long, 3> masks{};
};

// The image at one size, in a segment the server has attached.
struct X11ShmPresenter::Image {
    Display* display = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    void* memory = nullptr;
    bool attached = false;

    ~Image() {
        if (attached) XShmDetach(display, &segment);
        if (image != nullptr) {
            image->data = nullptr;  // the shared memory is not the image's to free
            XDestroyImage(image);
        }
        if (memory != nullptr) shmdt(memory);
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

// One 8-bit channel into the bits of its mask, cut to them as SDL does.
std::uint32_t channel(std::uint8_t value, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t scaled =
        bits <= 8 ? std::uint32_t{value} >> (8 - bits) : std::uint32_t{value} << (bits - 8);
    return static_cast<std::uint32_t>((static_cast<unsigned long>(scaled) << shift) & mask);
}

struct Awaited {
    int type;
    ::Window window;
};

Bool isCompletion(Display*, XEvent* event, XPointer awaited) {
    const auto& what = *reinterpret_cast<const Awaited*>(awaited);
    return event->type == what.type && reinterpret_cast<XShmCompletionEvent*>(event)->drawable == what.window
               ? True
               : False;
}

// Null when the server will not share a segment of that size (or there is no room for one).
// Made into an image of the caller's: nothing with a destructor is held across the calls to the
// server (see onTheDisplay).
bool makeImage(X11ShmPresenter::Image& m, Display* display, Visual* visual, int depth, int width,
               int height) {
    if (width <= 0 || height <= 0) return false;
    m.display = display;
    m.image = XShmCreateImage(display, visual, static_cast<unsigned int>(depth), ZPixmap, nullptr, &m.segment,
                              static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    if (m.image == nullptr) return false;
    const int bits = m.image->bits_per_pixel;
    if ((bits != 16 && bits != 24 && bits != 32) || !nativeByteOrder(m.image->byte_order)) return false;
    const auto bytes = static_cast<std::size_t>(m.image->bytes_per_line) * static_cast<std::size_t>(height);
    m.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (m.segment.shmid < 0) return false;
    void* memory = shmat(m.segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(static_cast<std::intptr_t>(-1))) {
        shmctl(m.segment.shmid, IPC_RMID, nullptr);
        return false;
    }
    m.memory = memory;
    m.segment.shmaddr = static_cast<char*>(memory);
    m.segment.readOnly = False;
    m.image->data = m.segment.shmaddr;
    // A server that cannot reach the memory answers with an error, which would otherwise end the
    // program; the round trips before and after keep other requests' errors apart.
    XSync(display, False);
    attachRefused = false;
    const XErrorHandler previous = XSetErrorHandler(&noteAttachError);
    const Status status = XShmAttach(display, &m.segment);
    XSync(display, False);
    XSetErrorHandler(previous);
    shmctl(m.segment.shmid, IPC_RMID, nullptr);  // freed once both sides have let go of it
    if (status == 0 || attachRefused) return false;
    m.attached = true;
    return true;
}

}  // namespace

X11ShmPresenter::X11ShmPresenter(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

X11ShmPresenter::~X11ShmPresenter() {
    if (connection_ == nullptr) return;
    awaitCompletion();
    image_.reset();
    if (connection_->gc != nullptr) XFreeGC(connection_->display, connection_->gc);
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

// Nothing with a destructor is held across the calls to the server (see onTheDisplay): short of
// memory, the window's own surface serves (or says so itself).
std::unique_ptr<X11ShmPresenter> X11ShmPresenter::create(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 || !serverIsLocal())
        return nullptr;
    Connection c;
    c.sdlWindow = window;
    c.display = info.info.x11.display;
    c.window = info.info.x11.window;
    // SDL may pick a DirectColor visual, whose colour map it fills with straight ramps.
    XWindowAttributes attributes{};
    if (XShmQueryExtension(c.display) != True ||
        XGetWindowAttributes(c.display, c.window, &attributes) == 0 || attributes.visual == nullptr ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor)) {
        return nullptr;
    }
    c.visual = attributes.visual;
    c.depth = attributes.depth;
    c.masks = {attributes.visual->red_mask, attributes.visual->green_mask, attributes.visual->blue_mask};
    c.completionType = XShmGetEventBase(c.display) + ShmCompletion;
    X11ShmPresenter* const presenter =
        new (std::nothrow) X11ShmPresenter(std::unique_ptr<Connection>(new (std::nothrow) Connection(c)));
    if (presenter == nullptr) return nullptr;
    if (presenter->connection_ == nullptr) {
        delete presenter;
        return nullptr;
    }
    presenter->connection_->gc = XCreateGC(c.display, c.window, 0, nullptr);
    if (presenter->connection_->gc == nullptr || presenter->fetch() == Pixels::Unavailable) {
        delete presenter;
        return nullptr;
    }
    // The completion events come through SDL's event loop, which would otherwise drop them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return std::unique_ptr<X11ShmPresenter>(presenter);
}

void X11ShmPresenter::awaitCompletion() {
    if (awaited_ == 0) return;
    Connection& c = *connection_;
    Awaited what{c.completionType, c.window};
    XEvent event;
    // What SDL has not read yet is in Xlib's queue or on the connection; a server that has not
    // sent it yet has read the memory once it answers a round trip.
    while (awaited_ != 0 &&
           XCheckIfEvent(c.display, &event, &isCompletion, reinterpret_cast<XPointer>(&what)))
        if (event.xany.serial >= awaited_) awaited_ = 0;
    if (awaited_ == 0) return;
    XSync(c.display, False);
    while (XCheckIfEvent(c.display, &event, &isCompletion, reinterpret_cast<XPointer>(&what))) {}
    awaited_ = 0;
}

void X11ShmPresenter::notice(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11 || awaited_ == 0) return;
    const XEvent& event = message.msg.x11.event;
    if (event.type == connection_->completionType && event.xany.serial >= awaited_) awaited_ = 0;
}

WindowPresenter::Pixels X11ShmPresenter::fetch() {
    awaitCompletion();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(connection_->sdlWindow, &width, &height);
    if (image_ != nullptr && target_.width == width && target_.height == height) return Pixels::Kept;
    image_.reset();
    target_ = PixelTarget{};
    const Connection& c = *connection_;
    image_.reset(new (std::nothrow) Image);
    if (image_ == nullptr || !makeImage(*image_, c.display, c.visual, c.depth, width, height)) {
        image_.reset();
        SDL_SetError("no shared-memory image of %d x %d", width, height);
        return Pixels::Unavailable;
    }
    const XImage& image = *image_->image;
    target_ = PixelTarget{static_cast<std::uint8_t*>(image_->memory), image.bytes_per_line, image.width,
                          image.height, image.bits_per_pixel / 8};
    return Pixels::New;
}

std::uint32_t X11ShmPresenter::pixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    const auto& masks = connection_->masks;
    return channel(red, masks[0]) | channel(green, masks[1]) | channel(blue, masks[2]);
}

bool X11ShmPresenter::present(std::span<const SDL_Rect> rects) {
    if (image_ == nullptr) return false;
    const Connection& c = *connection_;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const SDL_Rect& rect = rects[i];
        const bool last = i + 1 == rects.size();
        if (last) awaited_ = XNextRequest(c.display);
        XShmPutImage(c.display, c.window, c.gc, image_->image, rect.x, rect.y, rect.x, rect.y,
                     static_cast<unsigned int>(rect.w), static_cast<unsigned int>(rect.h),
                     last ? True : False);
    }
    XFlush(c.display);
    return true;
}
