// The X11 display: one X window per top-level window, showing the window's surface (frame,
// caption and menu bar included, drawn by us; the X window manager adds no decorations), and X
// events turned into input events and window changes.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/internal/DisplayBackend.h"
#include "platform/gui/internal/X11Keys.h"
#include "platform/os/CodePage.h"

// X11 last: its macros (None, Bool, Status, ...) would otherwise reach our headers.
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>

namespace platform::gui {

namespace {

struct XWindowData {
    ::Window xwindow = 0;
    cairo_surface_t* target = nullptr;
    int width = 0;
    int height = 0;
    bool mapped = false;
    // Minimised: iconified by the window manager, or unmapped where no window manager runs.
    // The window keeps its place on the server; only our side moves it out of sight.
    bool iconic = false;
    // The serial of the last move or resize asked of the server: a ConfigureNotify with an
    // older serial answers an earlier request and is out of date.
    unsigned long moveSerial = 0;
};

// X reports errors (a focus change refused while a window manager maps the window, a window
// gone on the server) asynchronously; none of them should end the program.
int ignoreError(::Display*, XErrorEvent*) { return 0; }

unsigned int fontCursorOf(int id)
{
    switch (id) {
    case 32513: return XC_xterm;
    case 32514: return XC_watch;
    case 32515: return XC_crosshair;
    case 32516: return XC_center_ptr;
    case 32642: return XC_bottom_right_corner;
    case 32643: return XC_bottom_left_corner;
    case 32644: return XC_sb_h_double_arrow;
    case 32645: return XC_sb_v_double_arrow;
    case 32646: return XC_fleur;
    case 32648: return XC_X_cursor;
    case 32649: return XC_hand2;
    case 32650: return XC_watch;
    case 32651: return XC_question_arrow;
    default: return XC_left_ptr;
    }
}

class X11Display final : public DisplayBackend {
public:
    explicit X11Display(::Display* display) : display_(display), threadId_(GetCurrentThreadId())
    {
        int screen = DefaultScreen(display_);
        Screen::setDisplaySize(DisplayWidth(display_, screen), DisplayHeight(display_, screen));
        deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        motifHints_ = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
        netWmName_ = XInternAtom(display_, "_NET_WM_NAME", False);
        utf8String_ = XInternAtom(display_, "UTF8_STRING", False);
        netWmState_ = XInternAtom(display_, "_NET_WM_STATE", False);
        netWmStateAbove_ = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
        XSetErrorHandler(ignoreError);
        int event = 0, error = 0, major = 0, minor = 0;
        canFake_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
    }

    ~X11Display() override
    {
        for (auto& [cursor, x] : cursors_)
            XFreeCursor(display_, x);
        XCloseDisplay(display_);
    }

    DWORD threadId() const override { return threadId_; }

    void created(Window& w) override
    {
        if (w.displayData)
            return;
        int screen = DefaultScreen(display_);
        XSetWindowAttributes attributes{};
        attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                ButtonReleaseMask | PointerMotionMask | StructureNotifyMask |
                                FocusChangeMask;
        attributes.background_pixmap = None;
        attributes.override_redirect = (w.exStyle & WS_EX_TOOLWINDOW) && (w.style & WS_POPUP) &&
                                       !(w.style & WS_CAPTION);
        auto* data = new XWindowData;
        data->width = std::max<LONG>(1, rectWidth(w.rect));
        data->height = std::max<LONG>(1, rectHeight(w.rect));
        data->xwindow = XCreateWindow(display_, RootWindow(display_, screen), w.rect.left,
                                      w.rect.top, static_cast<unsigned>(data->width),
                                      static_cast<unsigned>(data->height), 0, CopyFromParent,
                                      InputOutput, CopyFromParent,
                                      CWEventMask | CWBackPixmap | CWOverrideRedirect, &attributes);
        XSetWMProtocols(display_, data->xwindow, &deleteWindow_, 1);
        // The frame is ours: no decorations from the window manager.
        long hints[5] = {2, 0, 0, 0, 0};
        XChangeProperty(display_, data->xwindow, motifHints_, motifHints_, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(hints), 5);
        XSizeHints size{};
        size.flags = PPosition | PSize | USPosition;
        size.x = w.rect.left;
        size.y = w.rect.top;
        XSetWMNormalHints(display_, data->xwindow, &size);
        if (w.exStyle & WS_EX_TOPMOST)  // a window manager keeps it above the others
            XChangeProperty(display_, data->xwindow, netWmState_, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&netWmStateAbove_), 1);
        data->target = cairo_xlib_surface_create(display_, data->xwindow,
                                                 DefaultVisual(display_, screen), data->width,
                                                 data->height);
        w.displayData = data;
        windows_[data->xwindow] = w.handle;
        title(w);
    }

    void destroyed(Window& w) override
    {
        auto* data = static_cast<XWindowData*>(w.displayData);
        if (!data)
            return;
        windows_.erase(data->xwindow);
        cairo_surface_destroy(data->target);
        XDestroyWindow(display_, data->xwindow);
        XFlush(display_);
        delete data;
        w.displayData = nullptr;
    }

    void moved(Window& w) override
    {
        auto* data = static_cast<XWindowData*>(w.displayData);
        if (w.style & WS_MINIMIZE) {
            if (data->mapped && !data->iconic)
                iconify(*data);
            return;
        }
        if (data->iconic) {
            data->iconic = false;
            if (data->mapped) {
                XMapRaised(display_, data->xwindow);
                raiseAbove(w);
            }
        }
        int width = std::max<LONG>(1, rectWidth(w.rect));
        int height = std::max<LONG>(1, rectHeight(w.rect));
        data->moveSerial = NextRequest(display_);
        XMoveResizeWindow(display_, data->xwindow, w.rect.left, w.rect.top,
                          static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (width != data->width || height != data->height) {
            data->width = width;
            data->height = height;
            cairo_xlib_surface_set_size(data->target, width, height);
        }
        XFlush(display_);
    }

    void activated(Window& w) override
    {
        auto* data = static_cast<XWindowData*>(w.displayData);
        if (data->iconic)
            return;
        XRaiseWindow(display_, data->xwindow);
        raiseAbove(w);
        if (data->mapped) {
            focusSerial_ = NextRequest(display_);
            XSetInputFocus(display_, data->xwindow, RevertToParent, CurrentTime);
        }
        XFlush(display_);
    }

    void shown(Window& w, bool show) override
    {
        auto* data = static_cast<XWindowData*>(w.displayData);
        data->mapped = show;
        if (show && (w.style & WS_MINIMIZE)) {
            iconify(*data);
        } else if (show) {
            tellMinimumSize(w, *data);
            XMapRaised(display_, data->xwindow);
            raiseAbove(w);
            w.dirty.unite(RECT{0, 0, data->width, data->height});
        } else {
            XUnmapWindow(display_, data->xwindow);
        }
        XFlush(display_);
    }

    bool pointer(POINT& screen) override
    {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x,
                           &y, &buttons))
            return false;
        screen = {rootX, rootY};
        return true;
    }

    void warpPointer(POINT screen) override
    {
        XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, screen.x, screen.y);
        XFlush(display_);
    }

    void title(Window& w) override
    {
        auto* data = static_cast<XWindowData*>(w.displayData);
        std::string utf8 = cp1252ToUtf8(w.text);
        XStoreName(display_, data->xwindow, w.text.c_str());
        XChangeProperty(display_, data->xwindow, netWmName_, utf8String_, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()),
                        static_cast<int>(utf8.size()));
        XFlush(display_);
    }

    void present(Window& w, const RECT& area) override
    {
        auto* data = static_cast<XWindowData*>(w.displayData);
        if (!data || !w.surface)
            return;
        cairo_surface_flush(w.surface);
        cairo_t* cr = cairo_create(data->target);
        cairo_rectangle(cr, area.left, area.top, rectWidth(area), rectHeight(area));
        cairo_clip(cr);
        cairo_set_source_surface(cr, w.surface, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(data->target);
        XFlush(display_);
    }

    void cursor(HCURSOR cursor) override
    {
        unsigned int shape = fontCursorOf(platform::standardCursorId(cursor));
        auto it = cursors_.find(shape);
        if (it == cursors_.end())
            it = cursors_.emplace(shape, XCreateFontCursor(display_, shape)).first;
        for (auto& [xwindow, hwnd] : windows_)
            XDefineCursor(display_, xwindow, it->second);
        XFlush(display_);
    }

    int eventFd() const override { return ConnectionNumber(display_); }

    void pumpEvents() override
    {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event);
        }
    }

    bool fakesInput() const override { return canFake_; }

    bool fakeKey(UINT virtualKey, bool down) override
    {
        KeySym sym = x11::keySymbolOf(virtualKey);
        KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
        if (!canFake_ || code == 0)
            return false;
        XTestFakeKeyEvent(display_, code, down, CurrentTime);
        return roundTrip();
    }

    bool fakeMouseMove(POINT screen) override
    {
        if (!canFake_)
            return false;
        XTestFakeMotionEvent(display_, -1, screen.x, screen.y, CurrentTime);
        return roundTrip();
    }

    bool fakeMouseButton(MouseButton button, bool down) override
    {
        if (!canFake_)
            return false;
        unsigned int x = button == MouseButton::Left ? Button1 : button == MouseButton::Middle ? Button2 : Button3;
        XTestFakeButtonEvent(display_, x, down, CurrentTime);
        return roundTrip();
    }

private:
    // Waits until the server has handled the requests: the events they caused are then in the
    // queue, and are handled.
    bool roundTrip()
    {
        XSync(display_, False);
        pumpEvents();
        return true;
    }

    void handle(XEvent& e)
    {
        // The keyboard is the program's, not a window's: a key released over a window of ours
        // that closed while the key was held (the server still names it) is released all the
        // same, else the key would stay down for every later shortcut.
        if (e.type == KeyPress || e.type == KeyRelease) {
            key(e.xkey);
            return;
        }
        auto it = windows_.find(e.xany.window);
        if (it == windows_.end())
            return;
        HWND hwnd = it->second;
        auto w = findWindow(hwnd);
        if (!w)
            return;
        switch (e.type) {
        case Expose: {
            // The surface keeps the window's picture: it is shown again without repainting.
            RECT area{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                      e.xexpose.y + e.xexpose.height};
            present(*w, area);
            break;
        }
        case ConfigureNotify: {
            // A window manager moved or resized the window. The server's answers to our own
            // earlier requests are skipped: taking one of them back would ask for the old
            // place again, and two moves in a row would then bounce for ever.
            auto* data = static_cast<XWindowData*>(w->displayData);
            if (!e.xconfigure.send_event && data && e.xconfigure.serial < data->moveSerial)
                break;
            RECT r{e.xconfigure.x, e.xconfigure.y, e.xconfigure.x + e.xconfigure.width,
                   e.xconfigure.y + e.xconfigure.height};
            if (e.xconfigure.send_event || rectWidth(r) != rectWidth(w->rect) ||
                rectHeight(r) != rectHeight(w->rect)) {
                if (!(r == w->rect))
                    SetWindowPos(hwnd, nullptr, r.left, r.top, rectWidth(r), rectHeight(r),
                                 SWP_NOZORDER | SWP_NOACTIVATE);
                // A size the window refused (below its minimum) is put back on the server, so
                // that the window never shows smaller than it lays itself out.
                if (auto now = findWindow(hwnd); now && now->displayData &&
                    (rectWidth(now->rect) != rectWidth(r) || rectHeight(now->rect) != rectHeight(r)))
                    moved(*now);
            }
            break;
        }
        case ClientMessage:
            if (static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow_)
                PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case FocusIn:
            // Focus that moved before the last window this program activated is old news:
            // following it would hand the activation back and forth for ever.
            if (e.xfocus.serial < focusSerial_)
                break;
            if (inputState().active != hwnd && IsWindowEnabled(hwnd))
                SetActiveWindow(hwnd);
            break;
        case ButtonPress:
        case ButtonRelease: {
            POINT pt{e.xbutton.x_root, e.xbutton.y_root};
            bool down = e.type == ButtonPress;
            switch (e.xbutton.button) {
            case Button1: platform::Input::mouseButton(MouseButton::Left, down, pt); break;
            case Button2: platform::Input::mouseButton(MouseButton::Middle, down, pt); break;
            case Button3: platform::Input::mouseButton(MouseButton::Right, down, pt); break;
            case Button4:
                if (down)
                    platform::Input::mouseWheel(WHEEL_DELTA, pt);
                break;
            case Button5:
                if (down)
                    platform::Input::mouseWheel(-WHEEL_DELTA, pt);
                break;
            default: break;
            }
            break;
        }
        case MotionNotify:
            platform::Input::mouseMove({e.xmotion.x_root, e.xmotion.y_root});
            break;
        default: break;
        }
    }

    void key(XKeyEvent& e)
    {
        char text[8] = {};
        KeySym sym = 0;
        int n = XLookupString(&e, text, sizeof text, &sym, nullptr);
        const bool press = e.type == KeyPress;
        const std::string_view lookedUp(text, n > 0 ? static_cast<size_t>(n) : 0);
        auto typed = x11::translateKey(sym, XLookupKeysym(&e, 0), lookedUp, press);
        // The server's modifiers before this key: one released where no window of ours heard it
        // (the keyboard was elsewhere for a moment) is released here first.
        struct Modifier {
            unsigned int mask;
            UINT virtualKey;
        };
        static constexpr Modifier kModifiers[] = {
            {ShiftMask, VK_SHIFT}, {ControlMask, VK_CONTROL}, {Mod1Mask, VK_MENU}};
        for (const auto& m : kModifiers) {
            const bool released = !(e.state & m.mask) && typed.virtualKey != m.virtualKey;
            if ((heldModifiers_ & m.mask) && released) {
                heldModifiers_ &= ~m.mask;
                platform::Input::key(m.virtualKey, false);
            }
            if (typed.virtualKey == m.virtualKey)
                heldModifiers_ = press ? (heldModifiers_ | m.mask) : (heldModifiers_ & ~m.mask);
        }
        if (typed.virtualKey)
            platform::Input::key(typed.virtualKey, press, typed.character);
    }

    // Minimising asks the window manager to iconify the window (ICCCM's WM_CHANGE_STATE); with
    // none running nobody would, and the window is unmapped.
    void iconify(XWindowData& data)
    {
        data.iconic = true;
        XWindowAttributes root{};
        int screen = DefaultScreen(display_);
        XGetWindowAttributes(display_, RootWindow(display_, screen), &root);
        if (root.all_event_masks & SubstructureRedirectMask)
            XIconifyWindow(display_, data.xwindow, screen);
        else
            XUnmapWindow(display_, data.xwindow);
        XFlush(display_);
    }

    // A window that can be resized tells the window manager the smallest size it lays itself
    // out in (WM_GETMINMAXINFO), so that the manager offers none smaller.
    void tellMinimumSize(const Window& w, const XWindowData& data)
    {
        bool overlapped = !(w.style & (WS_CHILD | WS_POPUP));
        if (!(w.style & WS_THICKFRAME) && !overlapped)
            return;
        MINMAXINFO info{};
        info.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        info.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        SendMessageA(w.handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        XSizeHints size{};
        size.flags = PPosition | PSize | USPosition | PMinSize;
        size.x = w.rect.left;
        size.y = w.rect.top;
        size.min_width = std::max<LONG>(1, info.ptMinTrackSize.x);
        size.min_height = std::max<LONG>(1, info.ptMinTrackSize.y);
        XSetWMNormalHints(display_, data.xwindow, &size);
    }

    // As Windows keeps them: the windows a window owns (its dialogs, the tip, the followed
    // links) above it, and top-most windows (the splash, message boxes asked to be) above the
    // rest. Without a window manager to keep the hints, they are raised again after a window
    // comes up.
    void raiseAbove(const Window& raised)
    {
        raiseOwned(raised.handle, 0);
        if (raised.exStyle & WS_EX_TOPMOST)
            return;
        for (const auto& [xwindow, hwnd] : windows_) {
            auto w = findWindow(hwnd);
            auto* data = w ? static_cast<XWindowData*>(w->displayData) : nullptr;
            if (data && data->mapped && (w->exStyle & WS_EX_TOPMOST))
                XRaiseWindow(display_, xwindow);
        }
    }

    void raiseOwned(HWND owner, int depth)
    {
        constexpr int kDeepestOwnership = 16;  // a loop of owners ends here
        if (depth > kDeepestOwnership)
            return;
        for (const auto& [xwindow, hwnd] : windows_) {
            auto w = findWindow(hwnd);
            auto* data = w ? static_cast<XWindowData*>(w->displayData) : nullptr;
            if (hwnd != owner && w && w->owner == owner && data && data->mapped && !data->iconic) {
                XRaiseWindow(display_, xwindow);
                raiseOwned(hwnd, depth + 1);
            }
        }
    }

    ::Display* display_;
    DWORD threadId_;
    Atom deleteWindow_;
    Atom motifHints_;
    Atom netWmName_;
    Atom utf8String_;
    Atom netWmState_;
    Atom netWmStateAbove_;
    std::map<::Window, HWND> windows_;
    std::map<unsigned int, Cursor> cursors_;
    bool canFake_ = false;  // the server has the XTEST extension
    unsigned int heldModifiers_ = 0;  // Shift, Control and Alt as last handed on, X's masks
    unsigned long focusSerial_ = 0;  // the request that last gave one of our windows the focus
};

// Whether the X server that DISPLAY names answers a connection request within a few seconds.
// XOpenDisplay waits as long as the server takes, and a server (or a forwarded port) that takes
// the connection and never answers would hold the program for ever: the server is asked once
// here, with a deadline, before Xlib connects. Any answer (accepted, refused, authentication
// wanted) will do; Xlib then makes the real connection and reports what it finds. The
// connection that answered is left open in `probe` (else -1) until Xlib's is made: a server whose
// last client goes resets itself and drops the connections that come meanwhile.
bool serverAnswers(const char* display, int& probe)
{
    probe = -1;
    constexpr int kAnswerMs = 5000;
    if (!display)
        return false;
    const std::string name(display);
    const auto colon = name.rfind(':');
    if (colon == std::string::npos)
        return true;  // a form Xlib knows and we do not: leave it to Xlib
    const std::string host = name.substr(0, colon);
    const int number = std::atoi(name.c_str() + colon + 1);
    int fd = -1;
    if (host.empty() || host == "unix") {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return true;  // no socket file: Xlib tries its other ways and says what failed
        }
    } else {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const std::string port = std::to_string(6000 + number);
        if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
            return true;
        for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
            fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
            if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
                ::close(fd);
                fd = -1;
            }
        }
        ::freeaddrinfo(found);
        if (fd < 0)
            return true;
    }
    if (fd < 0)
        return true;
    // The connection setup: byte order, protocol 11.0, no authorization.
    const unsigned char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool answered = false;
    if (::send(fd, request, sizeof request, MSG_NOSIGNAL) == sizeof request) {
        // The whole answer is read, so that the server has nothing left to write when the
        // connection closes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
        // Reads `size` bytes into `into`, or past them when `into` is null; how many came.
        auto readAll = [&](unsigned char* into, size_t size) {
            unsigned char scratch[4096];
            size_t got = 0;
            while (got < size) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                pollfd watch{fd, POLLIN, 0};
                if (left.count() <= 0 || ::poll(&watch, 1, static_cast<int>(left.count())) != 1)
                    return got;
                size_t want = into ? size - got : std::min(size - got, sizeof scratch);
                ssize_t n = ::recv(fd, into ? into + got : scratch, want, 0);
                if (n <= 0)
                    return got;
                got += static_cast<size_t>(n);
            }
            return got;
        };
        // The header: the answer's kind, and in bytes 6 and 7 (the byte order asked for) the
        // length of what follows in 4-byte units.
        unsigned char header[8] = {};
        answered = readAll(header, sizeof header) > 0;
        if (answered) {
            const size_t rest = (static_cast<size_t>(header[6]) | static_cast<size_t>(header[7]) << 8) * 4;
            readAll(nullptr, rest);
        }
    }
    if (answered)
        probe = fd;
    else
        ::close(fd);
    return answered;
}

}  // namespace

DisplayBackend* openX11Display()
{
    int probe = -1;
    if (!serverAnswers(std::getenv("DISPLAY"), probe))
        return nullptr;
    ::Display* display = XOpenDisplay(nullptr);
    if (probe >= 0)
        ::close(probe);
    if (!display)
        return nullptr;
    return new X11Display(display);
}

}  // namespace platform::gui
