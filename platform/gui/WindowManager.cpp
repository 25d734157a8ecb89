// The window table and tree, creation and destruction, window words, properties and text, and
// the delivery of messages to window procedures.

#include "platform/gui/internal/WindowManager.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/gui/Menu.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gui/internal/MessageQueue.h"
#include "platform/os/LastError.h"

namespace platform::gui {

namespace {

struct Tables {
    std::mutex mutex;  // the top-level order; the window table locks itself
    HandleTable<Window> windows{HandleTag::Window};
    std::vector<HWND> topLevels;  // topmost first
    HWND desktop = nullptr;
    int staggered = 0;
};

Tables& tables()
{
    static Tables* t = new Tables;  // lives to the end: windows may outlive static destructors
    return *t;
}

thread_local DeliveryObserver t_observer;
// Count how deep the thread is inside DefWindowProcA and BeginPaintScope. Counters and not flags,
// because a message sent from there can lead back into the same function, and leaving the inner
// call must not end the outer one.
thread_local int t_defWindowProcDepth = 0;
thread_local int t_beginPaintDepth = 0;

HWND handleOf(std::uintptr_t value) { return toHandle<HWND>(value); }

// Sends WM_PARENTNOTIFY up the chain of parents about the window given, whose id and handle go
// along at each level. The walk ends at a window that isn't a child, has no parent or has
// WS_EX_NOPARENTNOTIFY. Looking each window up again by handle ends it too if a handler destroyed
// one on the way.
void notifyParents(const Window& window, UINT event)
{
    HWND child = window.handle;
    while (auto w = findWindow(child)) {
        if (!(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY) || !w->parent)
            break;
        WPARAM wp = MAKEWPARAM(static_cast<WORD>(event), static_cast<WORD>(window.id));
        callWindow(w->parent, WM_PARENTNOTIFY, wp, reinterpret_cast<LPARAM>(window.handle),
                   kDeliverSent);
        child = w->parent;
    }
}

// Takes the handle out of the list that holds it, the parent's children or the top-level order.
// window.parent is left as it is, so this must be called before parent is changed.
void unlinkWindow(Window& window)
{
    if (window.parent) {
        if (auto parent = findWindow(window.parent))
            std::erase(parent->children, window.handle);
    } else {
        auto& t = tables();
        std::lock_guard lock(t.mutex);
        std::erase(t.topLevels, window.handle);
    }
}

// First pass of destruction: WM_DESTROY goes to the window before its children, while the handles
// are still valid.
void sendDestroy(HWND hwnd)
{
    auto w = findWindow(hwnd);
    if (!w)
        return;
    callWindow(hwnd, WM_DESTROY, 0, 0, kDeliverSent);
    // Read after WM_DESTROY, so children the handler destroyed are gone from it, and copied,
    // because handlers further down can change the list.
    auto children = w->children;
    for (HWND child : children)
        sendDestroy(child);
}

// Second pass: frees the children first, then sends WM_NCDESTROY and drops the window. The handle
// leaves the table at the very end, so the procedure can still use it during WM_NCDESTROY.
void freeWindow(HWND hwnd)
{
    auto w = findWindow(hwnd);
    if (!w)
        return;
    auto children = w->children;
    for (HWND child : children)
        freeWindow(child);
    callWindow(hwnd, WM_NCDESTROY, 0, 0, kDeliverSent);

    killWindowTimers(hwnd);
    // Clears references to the handle in the input state, so no capture, focus or activation is
    // left on a window that is gone.
    auto& in = inputState();
    if (in.capture == hwnd)
        in.capture = nullptr;
    if (in.focus == hwnd)
        in.focus = nullptr;
    if (in.active == hwnd)
        in.active = nullptr;
    if (in.foreground == hwnd)
        in.foreground = nullptr;
    unlinkWindow(*w);
    // A top-level window owns its menu and takes it along, so a menu to be kept or shared has to
    // be detached first.
    if (!w->parent && w->menu) {
        DestroyMenu(w->menu);
        w->menu = nullptr;
    }
    if (w->surface) {
        displayDestroyed(*w);
        cairo_surface_destroy(w->surface);
        w->surface = nullptr;
    }
    tables().windows.remove(handleValue(hwnd));
}

POINT defaultPosition()
{
    auto& t = tables();
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // Cycles through eight steps: with a caption of 20 and a frame of 4 the windows start at 0,
    // 24, 48 up to 168, and the ninth is back at 0.
    int n = t.staggered++ % 8;
    return {step * n, step * n};
}

thread_local platform::CreationHook t_creationHook = nullptr;

// Walks depth first, a child before its own children, over copies of the lists. False means the
// callback asked to stop and is passed up through the levels; a window that is gone counts as an
// empty branch.
bool enumDescendants(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    auto w = findWindow(parent);
    if (!w)
        return true;
    auto children = w->children;
    for (HWND child : children) {
        if (!IsWindow(child))
            continue;
        if (!proc(child, lParam) || !enumDescendants(child, proc, lParam))
            return false;
    }
    return true;
}

bool classAndTextMatch(const Window& w, const char* className, const char* windowName)
{
    if (className) {
        if (IS_INTRESOURCE(className)) {
            if (w.windowClass->atom != reinterpret_cast<std::uintptr_t>(className))
                return false;
        } else if (!platform::equalsIgnoreCase(w.windowClass->name, className)) {
            return false;
        }
    }
    return !windowName || w.text == windowName;
}

// A window word: the named fields, or bytes of the window's extra memory.
LONG_PTR windowWord(HWND hwnd, int index, const LONG_PTR* newValue, size_t size)
{
    auto w = windowOrError(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC: {
        auto old = reinterpret_cast<LONG_PTR>(w->proc);
        if (newValue)
            w->proc = reinterpret_cast<WNDPROC>(*newValue);
        return old;
    }
    case GWLP_HINSTANCE: {
        auto old = reinterpret_cast<LONG_PTR>(w->instance);
        if (newValue)
            w->instance = reinterpret_cast<HINSTANCE>(*newValue);
        return old;
    }
    case GWLP_HWNDPARENT: {
        auto old = reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
        if (newValue && !(w->style & WS_CHILD))
            w->owner = reinterpret_cast<HWND>(*newValue);
        return old;
    }
    case GWLP_ID: {
        auto old = static_cast<LONG_PTR>(w->id);
        if (newValue)
            w->id = static_cast<UINT_PTR>(*newValue);
        return old;
    }
    case GWLP_USERDATA: {
        auto old = w->userData;
        if (newValue)
            w->userData = *newValue;
        return old;
    }
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
        // Through LONG, so that a style with the top bit, such as WS_POPUP (0x80000000), comes
        // back sign-extended as a negative value, the same from the LONG and the LONG_PTR
        // functions.
        LONG_PTR old = static_cast<LONG>(field);
        if (newValue) {
            // Laid out like Win32's STYLESTRUCT. The window may edit newStyle during
            // WM_STYLECHANGING, and the edited value is what gets stored.
            struct {
                DWORD oldStyle;
                DWORD newStyle;
            } change{field, static_cast<DWORD>(*newValue)};
            callWindow(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(&change), kDeliverSent);
            // The handler may have destroyed the window; w keeps the object alive, but there is
            // nothing left to notify.
            if (!IsWindow(hwnd))
                return old;
            field = change.newStyle;
            callWindow(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(&change), kDeliverSent);
        }
        return old;
    }
    default: break;
    }
    // The size comes from the caller: with 8 extra bytes, index 4 is fine for a 4-byte LONG (4 + 4
    // = 8) and refused for an 8-byte LONG_PTR. The sign test comes first, as the cast would turn a
    // negative index into a huge one.
    if (index < 0 || static_cast<size_t>(index) + size > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR old = 0;
    if (size == sizeof(LONG)) {
        LONG small;
        std::memcpy(&small, w->extra.data() + index, sizeof small);
        old = small;
        if (newValue) {
            small = static_cast<LONG>(*newValue);
            std::memcpy(w->extra.data() + index, &small, sizeof small);
        }
    } else {
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        if (newValue)
            std::memcpy(w->extra.data() + index, newValue, sizeof *newValue);
    }
    return old;
}

std::string propertyName(const char* name)
{
    return IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name))
                                : std::string(name);
}

// A top-level window's surface with its pixels mapped in at once: the window's first paint
// touches every row (the left edge of its frame alone), and taking the pages in one call costs
// much less than a page fault for each. Zeroed, as cairo's own surfaces are.
cairo_surface_t* createWindowSurface(int width, int height)
{
    // RGB24 takes 4 bytes a pixel, so a width of 100 gives a stride of 400. For a width it can't
    // handle cairo returns -1, which makes size 0 and leads to cairo's own surface below.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    const size_t size = static_cast<size_t>(std::max(stride, 0)) * static_cast<size_t>(height);
    void* pixels = size == 0 ? MAP_FAILED
                             : ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (pixels == MAP_FAILED)
        return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24, width, height, stride);
    struct Mapping {
        void* pixels;
        size_t size;
    };
    static const cairo_user_data_key_t key{};
    auto* mapping = new Mapping{pixels, size};
    // Runs when cairo drops the surface's last reference, so callers free it with
    // cairo_surface_destroy like any other surface and needn't know about the mapping.
    auto unmap = [](void* data) {
        auto* m = static_cast<Mapping*>(data);
        ::munmap(m->pixels, m->size);
        delete m;
    };
    if (cairo_surface_set_user_data(surface, &key, mapping, unmap) != CAIRO_STATUS_SUCCESS) {
        unmap(mapping);
        cairo_surface_destroy(surface);
        return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    }
    return surface;
}

}  // namespace

// ---- table and tree ----

std::shared_ptr<Window> findWindow(HWND hwnd)
{
    // Returns shared ownership: a caller's pointer keeps the Window object alive across a message
    // that destroys the window, though the handle is then no longer found. That is why callers
    // test IsWindow and not the pointer afterwards.
    return tables().windows.get(handleValue(hwnd));
}

std::shared_ptr<Window> windowOrError(HWND hwnd)
{
    auto w = findWindow(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

std::vector<std::shared_ptr<Window>> allWindows()
{
    auto all = tables().windows.all();
    std::erase_if(all, [](const auto& w) { return w->handle == tables().desktop; });
    return all;
}

std::vector<HWND> topLevelOrder()
{
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    // A copy, so that callers can send messages or call back while they iterate, without the lock
    // held and without the list changing under them.
    return t.topLevels;
}

void setTopLevelOrder(std::vector<HWND> order)
{
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    t.topLevels = std::move(order);
}

HWND desktopWindow()
{
    auto& t = tables();
    static std::once_flag once;
    // The desktop is created on first use and put in the handle table but not in topLevels, so
    // enumerations don't return it.
    std::call_once(once, [&] {
        auto w = std::make_shared<Window>();
        w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        w->windowClass = std::make_shared<WindowClass>();
        w->windowClass->name = "#32769";
        w->handle = handleOf(t.windows.add(w));
        t.desktop = w->handle;
    });
    if (auto w = findWindow(t.desktop)) {
        SIZE screen = Screen::size();
        w->rect = w->client = {0, 0, screen.cx, screen.cy};
    }
    return t.desktop;
}

HWND topLevelOf(HWND hwnd)
{
    auto w = findWindow(hwnd);
    // Follows parent, not owner, so a popup is its own top level. Gives null for a handle that
    // isn't found.
    while (w && w->parent) {
        auto parent = findWindow(w->parent);
        if (!parent)
            break;
        w = parent;
    }
    return w ? w->handle : nullptr;
}

// Gives the client area's corner in screen coordinates. A child's rectangles are relative to the
// parent's client area and a top-level window's to the screen, so the corners add up: a child at
// 10 in a window whose client area starts at 104 is at 114.
POINT clientOrigin(const Window& window)
{
    POINT origin{window.client.left, window.client.top};
    for (HWND p = window.parent; p;) {
        auto parent = findWindow(p);
        if (!parent)
            break;
        origin.x += parent->client.left;
        origin.y += parent->client.top;
        p = parent->parent;
    }
    return origin;
}

// Gives where the window lies within the surface of its top-level window, which children draw
// into. If that window's rect starts at 100, its client area at 104 and the child's client area at
// 10, the offset is 104 + 10 - 100 = 14; wholeWindow moves it to the child's frame corner. The
// window must be in the table, because its top-level window is looked up by handle.
POINT surfaceOffset(const Window& window, bool wholeWindow)
{
    HWND top = topLevelOf(window.handle);
    auto topWindow = findWindow(top);
    POINT screen = clientOrigin(window);
    if (wholeWindow) {
        screen.x += window.rect.left - window.client.left;
        screen.y += window.rect.top - window.client.top;
    }
    return {screen.x - topWindow->rect.left, screen.y - topWindow->rect.top};
}

// A window counts as visible when it and its whole chain of parents have WS_VISIBLE, so a child of
// a hidden window isn't. Owners play no part.
bool reallyVisible(const Window& window)
{
    if (!(window.style & WS_VISIBLE))
        return false;
    for (HWND p = window.parent; p;) {
        auto parent = findWindow(p);
        if (!parent || !(parent->style & WS_VISIBLE))
            return false;
        p = parent->parent;
    }
    return true;
}

bool hasMenuBar(const Window& window)
{
    return !(window.style & WS_CHILD) && window.menu != nullptr;
}

// ---- delivery ----

void setDeliveryObserver(DeliveryObserver observer) { t_observer = std::move(observer); }

// Delivers a message straight to the window's procedure; creation, destruction and style changes
// go through it. A window that is gone gives 0. The observer hears of the message before the
// procedure runs, and w keeps the Window object alive during the call.
LRESULT callWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned flags)
{
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    if (t_observer) {
        // Marks messages sent from within default processing or BeginPaint, so that the observer
        // can tell them from others; messages without kDeliverSent aren't marked.
        if ((flags & kDeliverSent) && t_defWindowProcDepth > 0)
            flags |= kDeliverDefWindowProc;
        if ((flags & kDeliverSent) && t_beginPaintDepth > 0)
            flags |= kDeliverBeginPaint;
        t_observer(hwnd, message, wParam, lParam, flags);
    }
    WNDPROC proc = w->proc;
    return proc ? proc(hwnd, message, wParam, lParam)
                : DefWindowProcA(hwnd, message, wParam, lParam);
}

thread_local unsigned long t_beginPaintCount = 0;

BeginPaintScope::BeginPaintScope()
{
    ++t_beginPaintDepth;
    // Grows and isn't reduced by the destructor, so two readings of beginPaintCount show whether a
    // scope was opened in between, even if it has closed again.
    ++t_beginPaintCount;
}

unsigned long beginPaintCount() { return t_beginPaintCount; }
BeginPaintScope::~BeginPaintScope() { --t_beginPaintDepth; }

struct DefWindowProcScope {
    DefWindowProcScope() { ++t_defWindowProcDepth; }
    ~DefWindowProcScope() { --t_defWindowProcDepth; }
};

LRESULT defaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Stores the new rectangles and, for a top-level window, keeps the surface in step with the size.
// A child returns early since it has no surface of its own; so does a top-level window that was
// merely moved.
void placeWindow(Window& window, const RECT& rect, const RECT& client)
{
    bool resized = rectWidth(rect) != rectWidth(window.rect) ||
                   rectHeight(rect) != rectHeight(window.rect);
    window.rect = rect;
    window.client = client;
    if (window.parent || (!resized && window.surface))
        return;
    int width = std::max<LONG>(1, rectWidth(rect));
    int height = std::max<LONG>(1, rectHeight(rect));
    cairo_surface_t* surface = createWindowSurface(width, height);
    if (window.surface) {
        // Keep what was drawn until the window repaints.
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_surface(cr, window.surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(window.surface);
    }
    window.surface = surface;
    window.dirty = Region(RECT{0, 0, width, height});
}

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

// ---- creation and destruction ----

void platform::setCreationHook(CreationHook hook) { t_creationHook = hook; }

HWND CreateWindowExA(DWORD exStyle, const char* classNameArg, const char* windowName,
                     DWORD style, int x, int y, int width, int height, HWND parentArg,
                     HMENU menu, HINSTANCE instance, LPVOID param)
{
    auto cls = findClass(classNameArg);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    HWND parent = nullptr;
    HWND owner = nullptr;
    // Null, HWND_MESSAGE and the desktop count as no parent. WS_CHILD decides whether another
    // handle becomes the parent or, raised to its top-level window, the owner.
    if (parentArg && parentArg != HWND_MESSAGE && parentArg != desktopWindow()) {
        if (!findWindow(parentArg)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if (style & WS_CHILD)
            parent = parentArg;
        else
            owner = topLevelOf(parentArg);
    } else if (style & WS_CHILD) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }

    auto w = std::make_shared<Window>();
    w->windowClass = cls;
    w->proc = cls->proc;
    w->exStyle = exStyle;
    w->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    w->instance = instance;
    w->parent = parent;
    w->owner = owner;
    w->extra.assign(static_cast<size_t>(cls->windowExtra), 0);
    w->queue = currentQueue();
    bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    if (overlapped) {
        w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
        w->exStyle |= WS_EX_WINDOWEDGE;
    }
    if (style & WS_CHILD)
        w->id = reinterpret_cast<UINT_PTR>(menu);
    else if (menu)
        w->menu = menu;
    else if (!cls->menuName.empty())
        w->menu = LoadMenuA(cls->instance, cls->menuName.c_str());  // "#n" names a number

    if (overlapped) {
        SIZE screen = platform::Screen::size();
        if (x == CW_USEDEFAULT) {
            POINT p = defaultPosition();
            x = p.x;
            y = p.y;
        }
        if (width == CW_USEDEFAULT) {
            // On a 1600 by 1200 screen the default size is 1200 by 900.
            width = screen.cx * 3 / 4;
            height = screen.cy * 3 / 4;
        }
    } else {
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
    }

    // From here the handle works, so the hook and the messages below can use the window although
    // it isn't in the tree yet.
    w->handle = handleOf(tables().windows.add(w));
    if (!w->handle) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HWND hwnd = w->handle;

    CREATESTRUCTA cs{param,  instance, menu,  parentArg, height, width,
                     y,      x,        static_cast<LONG>(style), windowName,
                     classNameArg, exStyle};
    if (t_creationHook)
        t_creationHook(hwnd, &cs);
    if ((w->style & WS_THICKFRAME) || overlapped) {
        MINMAXINFO info{};
        SIZE screen = platform::Screen::size();
        info.ptMaxSize = {screen.cx, screen.cy};
        info.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        info.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        callWindow(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), kDeliverSent);
        // The lower limit is capped at the upper one because std::clamp is undefined when they
        // cross: with a minimum of 120 and a maximum of 100, the width becomes 100.
        cs.cx = std::clamp<int>(cs.cx, std::min(info.ptMinTrackSize.x, info.ptMaxTrackSize.x),
                                info.ptMaxTrackSize.x);
        cs.cy = std::clamp<int>(cs.cy, std::min(info.ptMinTrackSize.y, info.ptMaxTrackSize.y),
                                info.ptMaxTrackSize.y);
    }
    RECT rect{cs.x, cs.y, cs.x + std::max(0, cs.cx), cs.y + std::max(0, cs.cy)};
    // Client area and window rectangle are equal until WM_NCCALCSIZE is answered below. A
    // top-level window gets its surface here, before WM_NCCREATE.
    placeWindow(*w, rect, rect);

    // A zero answer refuses the window. It isn't in the tree or announced to the display yet, so
    // WM_NCDESTROY, the surface and the table entry are what is left to deal with.
    if (!callWindow(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs), kDeliverSent)) {
        callWindow(hwnd, WM_NCDESTROY, 0, 0, kDeliverSent);
        if (w->surface)
            cairo_surface_destroy(std::exchange(w->surface, nullptr));
        tables().windows.remove(handleValue(hwnd));
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    w->created = true;
    if (parent) {
        // A new child goes below its siblings (so that creation order is the tab order), a
        // maximized one on top.
        if (auto p = findWindow(parent)) {
            if (w->style & WS_MAXIMIZE)
                p->children.insert(p->children.begin(), hwnd);
            else
                p->children.push_back(hwnd);
        }
    } else {
        auto& t = tables();
        std::lock_guard lock(t.mutex);
        t.topLevels.insert(t.topLevels.begin(), hwnd);
    }
    if (!parent)
        displayCreated(*w);

    RECT client = w->rect;
    callWindow(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client), kDeliverSent);
    placeWindow(*w, w->rect, client);

    // By now the window is linked in, so a refusal goes through the full DestroyWindow. The error
    // is set after it, because destruction can set its own.
    if (callWindow(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), kDeliverSent) == -1) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // WM_CREATE may have destroyed the window; w would still be non-null, so the handle is tested.
    // The same test follows the parent notification and ShowWindow.
    if (!IsWindow(hwnd))
        return nullptr;
    if (!w->sizeMoveSent) {
        // Sizes and positions are packed as 16-bit words, low word first for width or x; a
        // position of -8 travels as 0xFFF8 and has to be read back as signed.
        callWindow(hwnd, WM_SIZE, SIZE_RESTORED,
                   MAKELPARAM(static_cast<WORD>(rectWidth(w->client)),
                              static_cast<WORD>(rectHeight(w->client))),
                   kDeliverSent);
        callWindow(hwnd, WM_MOVE, 0,
                   MAKELPARAM(static_cast<WORD>(w->client.left), static_cast<WORD>(w->client.top)),
                   kDeliverSent);
        w->sizeMoveSent = true;
    }
    notifyParents(*w, WM_CREATE);
    if (!IsWindow(hwnd))
        return nullptr;
    // The show state held back at the start is applied from the caller's style; WS_MAXIMIZE wins
    // over WS_MINIMIZE, and both over WS_VISIBLE.
    if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    else if (style & WS_MINIMIZE)
        ShowWindow(hwnd, SW_SHOWMINIMIZED);
    else if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

HWND CreateWindowA(const char* className, const char* windowName, DWORD style, int x, int y,
                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                   LPVOID param)
{
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu,
                           instance, param);
}

// Tells the parents, hides the window, deals with focus and activation, destroys the windows it
// owns, then sends WM_DESTROY down the branch and frees it from the bottom up. Handlers run along
// the way, so the order matters: the table entry has to last until the final step.
BOOL DestroyWindow(HWND hwnd)
{
    auto w = windowOrError(hwnd);
    if (!w || hwnd == desktopWindow()) {
        if (w)
            SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (w->queue != currentQueue()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A handler calling DestroyWindow on the same window during destruction gets TRUE at once and
    // doesn't start a second round.
    if (w->destroying)
        return TRUE;
    w->destroying = true;

    notifyParents(*w, WM_DESTROY);
    if (w->style & WS_VISIBLE) {
        if (w->style & WS_CHILD)
            ShowWindow(hwnd, SW_HIDE);
        else
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE |
                             SWP_NOACTIVATE);
    }
    if (!IsWindow(hwnd))
        return TRUE;
    destroyFocusAndActivation(hwnd);

    if (!w->parent) {
        // Owned windows go before their owner. The loop runs over a copy of the order, since each
        // successful DestroyWindow changes the original.
        for (HWND other : topLevelOrder())
            if (auto o = findWindow(other); o && o->owner == hwnd)
                DestroyWindow(other);
    }
    sendDestroy(hwnd);
    freeWindow(hwnd);
    return TRUE;
}

// ---- relations ----

BOOL IsWindow(HWND hwnd) { return findWindow(hwnd) != nullptr; }

BOOL IsChild(HWND parent, HWND hwnd)
{
    auto w = findWindow(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        if (w->parent == parent)
            return TRUE;
        w = findWindow(w->parent);
    }
    return FALSE;
}

HWND GetParent(HWND hwnd)
{
    auto w = windowOrError(hwnd);
    if (!w)
        return nullptr;
    // WS_CHILD is tested first. An overlapped window gives null even if it has an owner; GW_OWNER
    // or GA_ROOTOWNER reach that one.
    if (w->style & WS_CHILD)
        return w->parent;
    if (w->style & WS_POPUP)
        return w->owner;
    return nullptr;
}

// Moves the window to the front of another parent's children, or of the top-level order, and keeps
// its place on the screen. The style's WS_CHILD and WS_POPUP bits aren't changed here, so that is
// up to the caller. Returns the previous parent, with the desktop standing for none.
HWND SetParent(HWND hwnd, HWND newParent)
{
    auto w = windowOrError(hwnd);
    if (!w)
        return nullptr;
    if (newParent == desktopWindow())
        newParent = nullptr;
    if (newParent && !windowOrError(newParent))
        return nullptr;
    HWND old = w->parent ? w->parent : desktopWindow();
    bool visible = w->style & WS_VISIBLE;
    if (visible)
        ShowWindow(hwnd, SW_HIDE);
    // Both are taken before the window is unlinked and parent changes, since clientOrigin follows
    // the old parents.
    POINT screen = clientOrigin(*w);
    POINT offset{w->rect.left - w->client.left, w->rect.top - w->client.top};
    unlinkWindow(*w);
    if (w->surface && newParent) {
        displayDestroyed(*w);
        cairo_surface_destroy(std::exchange(w->surface, nullptr));
    }
    w->parent = newParent;
    POINT base{0, 0};
    if (auto p = findWindow(newParent)) {
        p->children.insert(p->children.begin(), hwnd);
        base = clientOrigin(*p);
    } else {
        auto& t = tables();
        {
            std::lock_guard lock(t.mutex);
            t.topLevels.insert(t.topLevels.begin(), hwnd);
        }
    }
    RECT client = w->client;
    // Turns the saved screen position into the new parent's coordinates: a client area at 300 on
    // the screen, under a parent whose client area starts at 200, goes to 100. With a frame offset
    // of -4 the window rectangle then starts at 96.
    OffsetRect(&client, screen.x - base.x - client.left, screen.y - base.y - client.top);
    RECT rect = w->rect;
    OffsetRect(&rect, client.left + offset.x - rect.left, client.top + offset.y - rect.top);
    w->rect = {};  // a new top-level surface is made at the new place
    placeWindow(*w, rect, client);
    if (!newParent && w->surface)
        displayCreated(*w);
    if (visible)
        ShowWindow(hwnd, SW_SHOWNA);
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    auto w = windowOrError(hwnd);
    if (!w || hwnd == desktopWindow())
        return nullptr;
    switch (flags) {
    case GA_PARENT: return w->parent ? w->parent : desktopWindow();
    case GA_ROOT: return topLevelOf(hwnd);
    case GA_ROOTOWNER: {
        HWND root = topLevelOf(hwnd);
        while (auto r = findWindow(root)) {
            if (!r->owner)
                break;
            root = r->owner;
        }
        return root;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    auto w = windowOrError(hwnd);
    if (!w)
        return nullptr;
    // Children of the same parent, or the top-level windows; the front is topmost, so GW_HWNDNEXT
    // goes down in z-order. The desktop has no siblings.
    auto siblingsOf = [&]() -> std::vector<HWND> {
        if (w->parent)
            if (auto p = findWindow(w->parent))
                return p->children;
        if (hwnd == desktopWindow())
            return {};
        return topLevelOrder();
    };
    switch (relation) {
    case GW_CHILD: {
        if (hwnd == desktopWindow()) {
            auto order = topLevelOrder();
            return order.empty() ? nullptr : order.front();
        }
        return w->children.empty() ? nullptr : w->children.front();
    }
    case GW_OWNER: return w->owner;
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        auto siblings = siblingsOf();
        auto it = std::find(siblings.begin(), siblings.end(), hwnd);
        if (siblings.empty() || it == siblings.end())
            return nullptr;
        if (relation == GW_HWNDFIRST)
            return siblings.front();
        if (relation == GW_HWNDLAST)
            return siblings.back();
        if (relation == GW_HWNDNEXT)
            return std::next(it) == siblings.end() ? nullptr : *std::next(it);
        return it == siblings.begin() ? nullptr : *std::prev(it);
    }
    case GW_ENABLEDPOPUP:
        // Finds the topmost owned window that is visible and enabled; the answer is null if there
        // is none, not the window itself.
        for (HWND other : topLevelOrder())
            if (auto o = findWindow(other); o && o->owner == hwnd && (o->style & WS_VISIBLE) &&
                                            !(o->style & WS_DISABLED))
                return other;
        return nullptr;
    default: SetLastError(ERROR_INVALID_GW_COMMAND); return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : desktopWindow(), GW_CHILD); }

HWND GetNextWindow(HWND hwnd, UINT relation) { return GetWindow(hwnd, relation); }

HWND GetDesktopWindow() { return desktopWindow(); }

HWND GetDlgItem(HWND dialog, int id)
{
    auto w = windowOrError(dialog);
    if (!w)
        return nullptr;
    // Looks at direct children, not deeper ones. With duplicate ids the topmost child is returned,
    // and a missing id gives null without an error.
    for (HWND child : w->children)
        if (auto c = findWindow(child); c && static_cast<int>(c->id) == id)
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    auto w = windowOrError(hwnd);
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

HWND GetLastActivePopup(HWND hwnd)
{
    auto w = windowOrError(hwnd);
    if (!w)
        return nullptr;
    if (w->lastActivePopup && IsWindow(w->lastActivePopup) &&
        IsWindowVisible(w->lastActivePopup))
        return w->lastActivePopup;
    return hwnd;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    auto w = windowOrError(hwnd);
    if (!w)
        return 0;
    if (processId)
        *processId = static_cast<DWORD>(::getpid());
    return w->queue ? w->queue->threadId : 0;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    for (HWND hwnd : topLevelOrder())
        if (IsWindow(hwnd) && !proc(hwnd, lParam))
            return FALSE;
    return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!parent || parent == desktopWindow())
        return EnumWindows(proc, lParam);
    return enumDescendants(parent, proc, lParam) ? TRUE : FALSE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    for (HWND hwnd : topLevelOrder()) {
        auto w = findWindow(hwnd);
        if (w && w->queue && w->queue->threadId == threadId && !proc(hwnd, lParam))
            return FALSE;
    }
    return TRUE;
}

HWND FindWindowA(const char* className, const char* windowName)
{
    return FindWindowExA(nullptr, nullptr, className, windowName);
}

HWND FindWindowExA(HWND parent, HWND childAfter, const char* className, const char* windowName)
{
    std::vector<HWND> candidates;
    if (!parent || parent == desktopWindow()) {
        candidates = topLevelOrder();
    } else if (auto p = windowOrError(parent)) {
        candidates = p->children;
    } else {
        return nullptr;
    }
    auto it = candidates.begin();
    // Starts after childAfter; a handle that isn't among the candidates ends the search with null.
    // Passing the last result back in steps through the matches.
    if (childAfter) {
        it = std::find(candidates.begin(), candidates.end(), childAfter);
        if (it == candidates.end())
            return nullptr;
        ++it;
    }
    for (; it != candidates.end(); ++it)
        if (auto w = findWindow(*it); w && classAndTextMatch(*w, className, windowName))
            return *it;
    return nullptr;
}

// ---- window words, procedures, properties, text ----

LONG GetWindowLongA(HWND hwnd, int index)
{
    return static_cast<LONG>(windowWord(hwnd, index, nullptr, sizeof(LONG)));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    LONG_PTR v = value;
    return static_cast<LONG>(windowWord(hwnd, index, &v, sizeof(LONG)));
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    return windowWord(hwnd, index, nullptr, sizeof(LONG_PTR));
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    return windowWord(hwnd, index, &value, sizeof(LONG_PTR));
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return 0;
    return proc(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DefWindowProcScope scope;
    return defaultWindowProc(hwnd, message, wParam, lParam);
}

BOOL SetPropA(HWND hwnd, const char* name, HANDLE data)
{
    auto w = windowOrError(hwnd);
    if (!w || !name)
        return FALSE;
    // Replaces an earlier value under the same name. The window just stores the handle; freeing
    // what it refers to stays with the caller.
    w->properties[propertyName(name)] = data;
    return TRUE;
}

HANDLE GetPropA(HWND hwnd, const char* name)
{
    auto w = findWindow(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->properties.find(propertyName(name));
    return it == w->properties.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hwnd, const char* name)
{
    auto w = findWindow(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->properties.find(propertyName(name));
    if (it == w->properties.end())
        return nullptr;
    HANDLE data = it->second;
    w->properties.erase(it);
    return data;
}

BOOL SetWindowTextA(HWND hwnd, const char* text)
{
    if (!windowOrError(hwnd))
        return FALSE;
    // Goes through the window procedure, so a control or subclass can handle the text itself; null
    // is sent as an empty string.
    return static_cast<BOOL>(
        SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

int GetWindowTextA(HWND hwnd, char* buffer, int size)
{
    if (!buffer || size <= 0 || !windowOrError(hwnd))
        return 0;
    buffer[0] = '\0';
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    if (!windowOrError(hwnd))
        return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

namespace platform {

void sendMessageToDescendants(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool deep)
{
    auto w = findWindow(hwnd);
    if (!w)
        return;
    auto children = w->children;
    for (HWND child : children) {
        if (!IsWindow(child))
            continue;
        SendMessageA(child, message, wParam, lParam);
        if (deep)
            sendMessageToDescendants(child, message, wParam, lParam, true);
    }
}

std::string windowText(HWND hwnd)
{
    int length = GetWindowTextLengthA(hwnd);
    // One byte more for the terminator: a length of 5 gives a buffer of 6. It is then cut to the
    // count WM_GETTEXT returned, in case the text got shorter in between.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int n = GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(0, n)));
    return text;
}

std::string className(HWND hwnd)
{
    auto w = findWindow(hwnd);
    return w ? w->windowClass->name : std::string();
}

std::vector<HWND> topLevelWindows()
{
    std::vector<HWND> out;
    auto queue = currentQueue();
    // The queue stands for the thread: windows of other threads are left out, and the order stays
    // topmost first.
    for (HWND hwnd : topLevelOrder())
        if (auto w = findWindow(hwnd); w && w->queue == queue)
            out.push_back(hwnd);
    return out;
}

}  // namespace platform
