#pragma once
// The window system's own state: window classes, the window table and tree, message queues,
// timers and the input state, and the one place where window procedures are called. Internal to
// platform/gui; programs use the Win32 functions of Window.h, Messages.h and Input.h.
//
// A window is used from the thread that created it; other threads may send and post messages to
// it and ask IsWindow. The tables are locked; window procedures are always called unlocked.

#include <cairo.h>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gui/Input.h"
#include "platform/gui/Window.h"
#include "platform/gdi/Region.h"
#include "platform/os/Text.h"

namespace platform::gui {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int windowExtra = 0;
    std::vector<unsigned char> classExtra;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;     // a name, or "#123" for a numbered menu
};

class MessageQueue;

// A standard scroll bar of a window.
struct ScrollState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool disabled = false;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    UINT_PTR id = 0;            // child windows
    HMENU menu = nullptr;       // top-level windows
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;      // null for top-level windows
    HWND owner = nullptr;
    std::vector<HWND> children;  // z-order, topmost first
    RECT rect{};    // window rectangle in the parent's client coordinates (screen: top level)
    RECT client{};  // client rectangle, same coordinates
    RECT normalRect{};  // the restored rectangle while minimized or maximized
    std::vector<unsigned char> extra;
    LONG_PTR userData = 0;
    std::map<std::string, HANDLE, CaseInsensitiveLess> properties;
    std::shared_ptr<MessageQueue> queue;
    bool created = false;     // WM_NCCREATE accepted
    bool destroying = false;
    bool sizeMoveSent = false;

    ScrollState scroll[2];    // SB_HORZ, SB_VERT

    // Painting.
    Region update;            // client coordinates
    bool erasePending = false;
    bool framePending = false;
    bool internalPaint = false;
    bool redrawOff = false;   // WM_SETREDRAW FALSE

    // Top-level windows: the surface the window and its children paint into, the changed part
    // not yet shown by the display, and the display's own data.
    cairo_surface_t* surface = nullptr;
    Region dirty;
    void* displayData = nullptr;
    HWND lastActivePopup = nullptr;
};

std::shared_ptr<Window> findWindow(HWND hwnd);
// As findWindow, but sets ERROR_INVALID_WINDOW_HANDLE when the handle is stale.
std::shared_ptr<Window> windowOrError(HWND hwnd);
std::vector<std::shared_ptr<Window>> allWindows();
// Top-level windows in z-order, topmost first.
std::vector<HWND> topLevelOrder();
void setTopLevelOrder(std::vector<HWND> order);
HWND desktopWindow();
// A registered class by name (without regard to case) or by atom (MAKEINTATOM).
std::shared_ptr<WindowClass> findClass(const char* nameOrAtom);

// How a message reached a window procedure, for the message log.
enum DeliveryFlags : unsigned {
    kDeliverSent = 0x1,
    kDeliverPosted = 0x2,
    kDeliverDefWindowProc = 0x4,  // sent while DefWindowProc of the same window runs
    kDeliverBeginPaint = 0x8,     // sent from inside BeginPaint
};

using DeliveryObserver = std::function<void(HWND, UINT, WPARAM, LPARAM, unsigned flags)>;
// Replaces the observer of every delivery of the calling thread (empty: none).
void setDeliveryObserver(DeliveryObserver observer);

// Calls the window's procedure on the calling thread, telling the observer.
LRESULT callWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned flags);

// Sent by BeginPaint: deliveries in between carry kDeliverBeginPaint.
struct BeginPaintScope {
    BeginPaintScope();
    ~BeginPaintScope();
};
// How many times BeginPaint ran on this thread.
unsigned long beginPaintCount();

// The top-level window at the root of a window's parent chain (itself when top-level).
HWND topLevelOf(HWND hwnd);
// The offset of a window's client area (or, with wholeWindow, its window rectangle) from the
// top-left corner of its top-level window.
POINT surfaceOffset(const Window& window, bool wholeWindow);
// Screen position of a window's client area origin.
POINT clientOrigin(const Window& window);
// A window and all its ancestors are visible.
bool reallyVisible(const Window& window);
// The part of a window (client area, or whole window) that its DC may draw, in its own
// coordinates, after the ancestors' client areas and the clipping styles have cut it.
Region visibleRegion(const Window& window, bool wholeWindow, bool clipChildren);

// The system's own window classes (message boxes, menus, controls, dialogs) are registered
// once; a class with a fixed atom (the dialog class) is also found by MAKEINTATOM(atom).
void registerSystemClass(const WNDCLASSA& wc, ATOM atom = 0);

// Non-client geometry of a style: the width of the frame, and the client rectangle inside a
// window rectangle.
int frameSize(DWORD style, DWORD exStyle);
RECT clientFromWindow(const RECT& window, DWORD style, DWORD exStyle, bool menu);
bool hasMenuBar(const Window& window);

// Input state, kept per process (one user-interface thread).
struct InputState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    HWND foreground = nullptr;
    BYTE keys[256] = {};
    POINT cursor{};
    HCURSOR cursorShape = nullptr;
    int cursorCount = 0;
    // Double clicks.
    UINT lastClickMessage = 0;
    HWND lastClickWindow = nullptr;
    DWORD lastClickTime = 0;
    POINT lastClickPoint{};
    UINT doubleClickTime = 500;
    bool appActive = false;
};
InputState& inputState();

// Activation and focus changes (WindowPos.cpp).
void activateWindow(HWND hwnd, WORD how);
void destroyFocusAndActivation(HWND dying);
HWND findActivationSuccessor(HWND leaving);

// The display backend's part in the window manager (Display.cpp).
void displayCreated(Window& window);
void displayDestroyed(Window& window);
void displayMoved(Window& window);
void displayShown(Window& window, bool shown);
void displayTitle(Window& window);
void displayActivated(Window& window);
void displayPresent(Window& window);
void displayCursor(HCURSOR cursor);

// Non-client drawing and hit testing (NonClient.cpp).
void paintNonClient(HWND hwnd, bool active);
LRESULT nonClientHitTest(HWND hwnd, POINT screen);
// A standard scroll bar's place in window coordinates (empty without one).
RECT scrollBarRect(HWND hwnd, int bar);

// Standard scroll bars (ScrollBars.cpp): drawing in a bar's rectangle, and the mouse pressed on
// one at a screen point.
void paintScrollBar(HDC hdc, const ScrollState& state, const RECT& rect, bool vertical);
void trackScrollBar(HWND hwnd, int bar, POINT screen);

// Sets the window rectangle and the client rectangle it yields, resizing a top-level surface.
void placeWindow(Window& window, const RECT& rect, const RECT& client);

}  // namespace platform::gui
