#pragma once
// Window hooks that several objects can hold on one window at the same time. The newest hook
// of a window sees each message first; passing a message on (Subclasser::handle's base, or
// Default) reaches the next older hook and finally the window procedure that was in place
// before the first hook. WM_NCDESTROY unhooks every hook of the window.

#include "platform/framework/Wnd.h"

namespace BRReusable::MFCHelpers {

class Subclasser {
public:
    Subclasser() = default;
    virtual ~Subclasser();
    Subclasser(const Subclasser&) = delete;
    Subclasser& operator=(const Subclasser&) = delete;

    // With a window: becomes its newest hook (unhooking from any other window first); with
    // null: unhooks. Always true.
    bool attach(HWND window);
    HWND window() const { return window_; }

protected:
    // The base passes the message on.
    virtual LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    // Passes on the message now being handled, with its parameters.
    LRESULT Default();
    LRESULT passOn(UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend class SubclassRegistry;
    friend LRESULT subclassWindowProc(HWND, UINT, WPARAM, LPARAM);

    HWND window_ = nullptr;
    WNDPROC prior_ = nullptr;
    Subclasser* next_ = nullptr;
};

// The process-wide map from a window to its newest hook.
class SubclassRegistry {
public:
    static void add(Subclasser* hook, HWND window);
    static void remove(Subclasser* hook);
    static Subclasser* newest(HWND window);
};

LRESULT subclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace BRReusable::MFCHelpers
