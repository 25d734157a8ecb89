#pragma once
// What a display backend does for the window manager: it follows the top-level windows (create,
// move, show, title, destroy), shows the changed parts of their surfaces, and turns its events
// into input and invalidation on the thread that started it. Headless has no backend object.

#include "platform/gui/Input.h"
#include "platform/gui/internal/WindowManager.h"

namespace platform::gui {

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual DWORD threadId() const = 0;
    virtual void created(Window& window) = 0;
    virtual void destroyed(Window& window) = 0;
    virtual void moved(Window& window) = 0;
    virtual void shown(Window& window, bool shown) = 0;
    virtual void title(Window& window) = 0;
    virtual void activated(Window& window) = 0;
    virtual void present(Window& window, const RECT& area) = 0;
    virtual void cursor(HCURSOR cursor) = 0;
    // A file descriptor that becomes readable when events wait, or -1.
    virtual int eventFd() const = 0;
    virtual void pumpEvents() = 0;
    // Where the pointer is on the screen now, wherever it went since the last event of ours;
    // false when the backend cannot tell.
    virtual bool pointer(POINT& /*screen*/) { return false; }
    // Moves the pointer there, as SetCursorPos does on the screen.
    virtual void warpPointer(POINT /*screen*/) {}

    // Input given as a user gives it: sent to the display server, which routes it (the pointer's
    // window, the focus) and sends it back as its events, handled before these answer. False
    // when the backend cannot; the robot then puts its input straight into the input queue.
    virtual bool fakesInput() const { return false; }
    virtual bool fakeKey(UINT /*virtualKey*/, bool /*down*/) { return false; }
    virtual bool fakeMouseMove(POINT /*screen*/) { return false; }
    virtual bool fakeMouseButton(MouseButton /*button*/, bool /*down*/) { return false; }
};

// The backend in use, or null for headless.
DisplayBackend* displayBackend();

// The X11 backend, or null when no display can be opened.
DisplayBackend* openX11Display();

}  // namespace platform::gui
