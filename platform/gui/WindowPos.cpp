// Position, size, z-order and show state of windows, coordinate mapping, enabling and activation.

#include <algorithm>

#include "platform/gdi/SystemMetrics.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gui/internal/WindowManager.h"
#include "platform/os/LastError.h"

namespace platform::gui {

namespace {

// Carries out moves, sizing, restacking, showing and activation of windows, and maps coordinates
// between them. SetWindowPos is the centre: ShowWindow, MoveWindow, BringWindowToTop and the
// deferred batches turn their requests into its flags and rectangles. It tells the window, stores
// the new geometry, restacks siblings, repaints, then hands over activation and focus. Window
// records hold styles and rectangles, while the shared input state holds the active, focused and
// capturing windows. Messages run window procedures that may destroy the window, so the code
// checks the handle again after sending before it goes on.
constexpr int kMinimizedX = -32000;
constexpr int kMinimizedY = -32000;

LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return callWindow(hwnd, message, wParam, lParam, kDeliverSent);
}

// Returns a copy, front window first. Edits have no effect until the list goes back through
// setSiblings.
std::vector<HWND> siblingsOf(const Window& w)
{
    if (w.parent)
        if (auto p = findWindow(w.parent))
            return p->children;
    return topLevelOrder();
}

void setSiblings(const Window& w, std::vector<HWND> order)
{
    if (w.parent) {
        if (auto p = findWindow(w.parent))
            p->children = std::move(order);
    } else {
        setTopLevelOrder(std::move(order));
    }
}

// A top-level window's owned windows (and theirs) stay above it, as on Windows: raised with it,
// in the order they had among themselves.
void keepOwnedAbove(std::vector<HWND>& order, HWND owner)
{
    constexpr int kDeepestOwnership = 16;  // a loop of owners ends here
    std::vector<HWND> family{owner};
    // A window joins the family once its owner is in it, and a pass may meet it before its owner.
    // With front-to-back order D2, D1, O, where O owns D1 and D1 owns D2, the first pass adds D1
    // and the second adds D2.
    for (int depth = 0; depth < kDeepestOwnership; ++depth) {
        size_t before = family.size();
        for (HWND h : order) {
            auto o = findWindow(h);
            if (o && o->owner && std::ranges::find(family, h) == family.end() &&
                std::ranges::find(family, o->owner) != family.end())
                family.push_back(h);
        }
        if (family.size() == before)
            break;
    }
    if (family.size() == 1)
        return;
    // Collected by walking the z-order, not the family list, because the family is in order of
    // discovery and would shuffle the owned windows.
    std::vector<HWND> owned;
    for (HWND h : order)
        if (h != owner && std::ranges::find(family, h) != family.end())
            owned.push_back(h);
    std::erase_if(order, [&](HWND h) { return std::ranges::find(owned, h) != owned.end(); });
    // The owner is looked up again because the erase invalidated earlier iterators. O, A, D with D
    // owned by O becomes D, O, A.
    order.insert(std::ranges::find(order, owner), owned.begin(), owned.end());
}

// Moves a window in the z-order of its siblings; false when it was already there.
bool reorder(const Window& w, HWND insertAfter)
{
    auto order = siblingsOf(w);
    auto old = order;
    // Taken out before the insertion point is sought, so the iterator stays valid up to the insert
    // and the window cannot be counted twice.
    std::erase(order, w.handle);
    auto topmost = [](HWND h) {
        auto o = findWindow(h);
        return o && (o->exStyle & WS_EX_TOPMOST);
    };
    // These two values change the topmost style first and then act as a plain raise. The style has
    // to be settled by then, since it decides whether the window may pass the topmost group.
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        if (auto self = findWindow(w.handle)) {
            if (insertAfter == HWND_TOPMOST)
                self->exStyle |= WS_EX_TOPMOST;
            else
                self->exStyle &= ~WS_EX_TOPMOST;
        }
        insertAfter = HWND_TOP;
    }
    std::vector<HWND>::iterator at;
    if (insertAfter == HWND_TOP) {
        at = order.begin();
        // A window without the topmost style stops below the leading topmost ones. With T topmost,
        // raising B in T, A, B gives T, B, A.
        if (!(w.exStyle & WS_EX_TOPMOST))
            while (at != order.end() && topmost(*at))
                ++at;
    } else if (insertAfter == HWND_BOTTOM) {
        at = order.end();
    } else {
        at = std::find(order.begin(), order.end(), insertAfter);
        // An unknown reference window puts this one at the front; otherwise it lands directly
        // behind the reference.
        at = at == order.end() ? order.begin() : std::next(at);
    }
    const bool raised = insertAfter == HWND_TOP;
    order.insert(at, w.handle);
    if (raised && !w.parent)
        keepOwnedAbove(order, w.handle);
    // Compares the complete lists, so it also reports owned windows that were pulled up, but not a
    // change of the topmost style alone.
    bool changed = order != old;
    setSiblings(w, std::move(order));
    return changed;
}

// Windows that may take the activation when another window gives it up.
bool canActivate(const Window& w)
{
    return !(w.style & WS_CHILD) && (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED) &&
           !(w.exStyle & WS_EX_NOACTIVATE) && !w.destroying && w.created;
}

// The area a window covers in its parent's client coordinates (screen for top level).
void invalidateBehind(const Window& w, const RECT& area)
{
    // The area is in the parent's client coordinates, which is how a child's own rectangle is
    // stored. Children are included so that siblings uncovered by the change repaint too.
    // Top-level windows have no parent to invalidate and are left alone here.
    if (w.parent)
        RedrawWindow(w.parent, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The frame of a maximized window lies just outside the work area, as on Windows.
RECT maximizedRect(const Window& w)
{
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // A maximized child fills its parent's client area, starting at 0,0, instead of the screen's
    // work area.
    if (w.style & WS_CHILD) {
        if (auto p = findWindow(w.parent))
            work = {0, 0, rectWidth(p->client), rectHeight(p->client)};
    }
    int frame = frameSize(w.style, w.exStyle);
    // Pushes the border out of sight. With a frame of 4, a work area of 0,0,800,560 gives
    // -4,-4,804,564, and clientFromWindow later takes the same 4 off again.
    InflateRect(&work, frame, frame);
    return work;
}

// Positions wait here between BeginDeferWindowPos and EndDeferWindowPos and are applied in list
// order, which matters when entries restack the same siblings.
struct DeferBatch {
    std::vector<WINDOWPOS> positions;
};

HandleTable<DeferBatch>& deferBatches()
{
    static HandleTable<DeferBatch> table(HandleTag::DeferWindowPos);
    return table;
}

}  // namespace

// The widest style wins and widths do not add up. WS_CAPTION contains both WS_BORDER and
// WS_DLGFRAME, so a captioned window without a sizing border gets the dialog frame. The one value
// serves both axes.
int frameSize(DWORD style, DWORD exStyle)
{
    if (style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER)
        return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// Peels the non-client parts off from the outside in: frame, caption, menu, edge, scroll bars.
// With a frame of 4 and a caption of 18, 0,0,200,100 becomes 4,22,196,96. AdjustWindowRectEx runs
// this in reverse, so a change here alters both.
RECT clientFromWindow(const RECT& window, DWORD style, DWORD exStyle, bool menu)
{
    RECT r = window;
    int frame = frameSize(style, exStyle);
    InflateRect(&r, -frame, -frame);
    // WS_CAPTION is two bits, so a plain non-zero test would also accept a window that has just a
    // border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION)
                                               : GetSystemMetrics(SM_CYCAPTION);
    if (menu)
        r.top += GetSystemMetrics(SM_CYMENU);
    if (exStyle & WS_EX_CLIENTEDGE)
        InflateRect(&r, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    else if (exStyle & WS_EX_STATICEDGE)
        InflateRect(&r, -GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER));
    if (style & WS_VSCROLL)
        r.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window too small for its own frame gets an empty client area instead of an inverted one:
    // top 22 and bottom 6 become 22 and 22.
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    return r;
}

// Prefers the owner, so closing a dialog returns to the window behind it. Otherwise the frontmost
// window that can be activated on the same message queue is taken, or null if there is none.
HWND findActivationSuccessor(HWND leaving)
{
    auto w = findWindow(leaving);
    if (w && w->owner)
        if (auto owner = findWindow(w->owner); owner && canActivate(*owner))
            return w->owner;
    for (HWND hwnd : topLevelOrder()) {
        if (hwnd == leaving)
            continue;
        auto other = findWindow(hwnd);
        // If the leaving window is no longer found, the queue is compared with itself and so does
        // not restrict the choice.
        if (other && canActivate(*other) && other->queue == (w ? w->queue : other->queue))
            return hwnd;
    }
    return nullptr;
}

// Order matters: the old window hears of its deactivation while it is still recorded as active,
// focus is dropped next, and the new window is told last, after the state and z-order are updated.
// Passing null deactivates without a successor.
void activateWindow(HWND hwnd, WORD how)
{
    auto& in = inputState();
    HWND old = in.active;
    if (old == hwnd)
        return;
    if (old && IsWindow(old)) {
        send(old, WM_NCACTIVATE, FALSE, 0);
        send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
             reinterpret_cast<LPARAM>(hwnd));
    }
    if (in.focus && (!hwnd || in.focus == old || IsChild(old, in.focus))) {
        HWND focus = in.focus;
        // Cleared before the message, so a handler that asks for the focus finds none instead of
        // the window losing it.
        in.focus = nullptr;
        send(focus, WM_KILLFOCUS, 0, 0);
    }
    in.active = hwnd;
    bool appActive = hwnd != nullptr;
    // WM_ACTIVATEAPP goes out when activation appears or disappears altogether, not when it passes
    // from one window to another.
    if (in.appActive != appActive) {
        in.appActive = appActive;
        for (HWND top : platform::topLevelWindows())
            send(top, WM_ACTIVATEAPP, appActive ? TRUE : FALSE, 0);
    }
    auto w = findWindow(hwnd);
    if (!w)
        return;
    in.foreground = hwnd;
    reorder(*w, HWND_TOP);
    displayActivated(*w);
    // Lets the owner remember which of its popups was used last.
    if (w->owner)
        if (auto owner = findWindow(w->owner))
            owner->lastActivePopup = hwnd;
    send(hwnd, WM_NCACTIVATE, TRUE, 0);
    send(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd) ? 1 : 0),
         reinterpret_cast<LPARAM>(old));
}

// Capture is released first, then activation moves on, then focus. Activation may already have
// dropped the focus, so it is read afresh afterwards.
void destroyFocusAndActivation(HWND dying)
{
    auto& in = inputState();
    if (in.capture && (in.capture == dying || IsChild(dying, in.capture)))
        ReleaseCapture();
    if (in.active == dying) {
        HWND next = findActivationSuccessor(dying);
        activateWindow(next, WA_ACTIVE);
    }
    if (in.focus && (in.focus == dying || IsChild(dying, in.focus))) {
        HWND parent = GetParent(in.focus == dying ? dying : in.focus);
        in.focus = nullptr;
        // Focus goes up to the parent when the dying window is a child. For a top-level window it
        // is just cleared, since activation has been dealt with above.
        if (parent && IsWindow(parent) && (GetWindowLongA(dying, GWL_STYLE) & WS_CHILD))
            SetFocus(GetParent(dying));
    }
}

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    auto w = windowOrError(hwnd);
    if (!w || !rect)
        return FALSE;
    POINT origin = clientOrigin(*w);
    *rect = w->rect;
    // Window and client rectangles share one coordinate space, so the client's screen position
    // gives the shift for both. With a window left of 10, a client left of 12 and a client origin
    // at screen 112, the shift is 100 and the result is 110.
    OffsetRect(rect, origin.x - w->client.left, origin.y - w->client.top);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    auto w = windowOrError(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = {0, 0, rectWidth(w->client), rectHeight(w->client)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    auto w = windowOrError(hwnd);
    if (!w || !pt)
        return FALSE;
    POINT origin = clientOrigin(*w);
    pt->x += origin.x;
    pt->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    auto w = windowOrError(hwnd);
    if (!w || !pt)
        return FALSE;
    POINT origin = clientOrigin(*w);
    pt->x -= origin.x;
    pt->y -= origin.y;
    return TRUE;
}

// A null or desktop handle stands for screen coordinates and keeps an origin of 0,0. With origins
// 100,50 and 30,20, the shift is 70,30, so point 5,5 becomes 75,35.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    POINT a{0, 0};
    POINT b{0, 0};
    if (from && from != desktopWindow() && !ClientToScreen(from, &a))
        return 0;
    if (to && to != desktopWindow() && !ClientToScreen(to, &b))
        return 0;
    int dx = a.x - b.x;
    int dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is packed as x in the low word and y in the high word; negative values must be
    // read back as signed 16-bit. Zero can mean failure or two equal origins.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // Measures the margins on a sample rectangle, large enough that the clamping in
    // clientFromWindow does not distort them. Scroll bars are masked out because this call does
    // not reserve room for them. Margins of 4 and a caption of 18 turn 0,0,100,50 into
    // -4,-22,104,54.
    RECT probe{0, 0, 1000, 1000};
    RECT client = clientFromWindow(probe, style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu);
    rect->left -= client.left - probe.left;
    rect->top -= client.top - probe.top;
    rect->right += probe.right - client.right;
    rect->bottom += probe.bottom - client.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto w = windowOrError(hwnd);
    if (!w || hwnd == desktopWindow())
        return FALSE;
    WINDOWPOS pos{hwnd, insertAfter, x, y, std::max(0, cx), std::max(0, cy), flags};
    // After this the show and hide flags stand for a real change of visibility, which the painting
    // and activation steps below rely on.
    bool visible = w->style & WS_VISIBLE;
    if (visible)
        pos.flags &= ~SWP_SHOWWINDOW;
    else
        pos.flags &= ~SWP_HIDEWINDOW;
    if (pos.x == w->rect.left && pos.y == w->rect.top)
        pos.flags |= SWP_NOMOVE;
    if (pos.cx == rectWidth(w->rect) && pos.cy == rectHeight(w->rect))
        pos.flags |= SWP_NOSIZE;
    // Children do not take activation, and the active window needs no second one unless it is
    // being shown.
    if ((w->style & WS_CHILD) || (inputState().active == hwnd && !(pos.flags & SWP_SHOWWINDOW)))
        pos.flags |= SWP_NOACTIVATE;
    // Fills in the current geometry for ignored fields, so the WM_WINDOWPOSCHANGING handler sees
    // real numbers and not the caller's leftovers.
    if (pos.flags & SWP_NOMOVE) {
        pos.x = w->rect.left;
        pos.y = w->rect.top;
    }
    if (pos.flags & SWP_NOSIZE) {
        pos.cx = rectWidth(w->rect);
        pos.cy = rectHeight(w->rect);
    }

    // The handler may edit the structure, including flags and insert-after handle. From here on
    // the code works from pos, not from the arguments.
    if (!(pos.flags & SWP_NOSENDCHANGING))
        send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!IsWindow(hwnd))
        return FALSE;

    // Read after the message, because its handler may have moved the window itself.
    RECT oldRect = w->rect;
    RECT oldClient = w->client;
    RECT newRect = oldRect;
    if (!(pos.flags & SWP_NOMOVE))
        OffsetRect(&newRect, pos.x - oldRect.left, pos.y - oldRect.top);
    if (!(pos.flags & SWP_NOSIZE)) {
        newRect.right = newRect.left + std::max(0, pos.cx);
        newRect.bottom = newRect.top + std::max(0, pos.cy);
    }
    RECT newClient = oldClient;
    // A pure move shifts the client area along with the frame, so the window need not be asked to
    // recompute it.
    OffsetRect(&newClient, newRect.left - oldRect.left, newRect.top - oldRect.top);
    if (!(pos.flags & SWP_NOSIZE) || (pos.flags & SWP_FRAMECHANGED)) {
        // The first rectangle goes in as the new window area and comes back as the new client
        // area. The other two give the old window and client areas.
        NCCALCSIZE_PARAMS params{{newRect, oldRect, oldClient}, &pos};
        send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        if (!IsWindow(hwnd))
            return FALSE;
        newClient = params.rgrc[0];
    }
    placeWindow(*w, newRect, newClient);
    bool zChanged = !(pos.flags & SWP_NOZORDER) && reorder(*w, pos.hwndInsertAfter);

    if (pos.flags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (pos.flags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    // Compares whole rectangles, so a resize counts as moved too; sized tells the two apart.
    bool moved = !(oldRect == newRect);
    bool sized = rectWidth(oldRect) != rectWidth(newRect) ||
                 rectHeight(oldRect) != rectHeight(newRect);
    bool clientSized = rectWidth(oldClient) != rectWidth(newClient) ||
                       rectHeight(oldClient) != rectHeight(newClient);

    if (!(pos.flags & SWP_NOREDRAW)) {
        if (pos.flags & SWP_HIDEWINDOW) {
            invalidateBehind(*w, oldRect);
        } else if (w->style & WS_VISIBLE) {
            // A top-level window that merely moves keeps its contents and is passed to
            // displayMoved below. A child that moves is repainted together with the parent area it
            // left.
            if ((pos.flags & SWP_SHOWWINDOW) || sized || (pos.flags & SWP_FRAMECHANGED) ||
                (moved && w->parent) || zChanged)
                RedrawWindow(hwnd, nullptr, nullptr,
                             RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            if (moved && w->parent)
                invalidateBehind(*w, oldRect);
        }
    }
    if (!w->parent) {
        if (moved || zChanged)
            displayMoved(*w);
        if (pos.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))
            displayShown(*w, (pos.flags & SWP_SHOWWINDOW) != 0);
    }

    if (pos.flags & SWP_HIDEWINDOW) {
        auto& in = inputState();
        // The visible style is already cleared here. Focus and capture are checked separately,
        // since they can sit in a child of the hidden window, or in a window that was not active.
        if (in.active == hwnd)
            activateWindow(findActivationSuccessor(hwnd), WA_ACTIVE);
        if (in.focus && (in.focus == hwnd || IsChild(hwnd, in.focus))) {
            HWND focus = in.focus;
            in.focus = nullptr;
            send(focus, WM_KILLFOCUS, 0, 0);
        }
        if (in.capture && (in.capture == hwnd || IsChild(hwnd, in.capture)))
            ReleaseCapture();
    } else if (!(pos.flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE)) {
        if ((w->style & (WS_CHILD | WS_POPUP)) == WS_CHILD)
            send(hwnd, WM_CHILDACTIVATE, 0, 0);
        else
            activateWindow(hwnd, WA_ACTIVE);
    }
    // The new position has been applied by now, so losing the window to a handler still counts as
    // success.
    if (!IsWindow(hwnd))
        return TRUE;

    pos.x = newRect.left;
    pos.y = newRect.top;
    pos.cx = rectWidth(newRect);
    pos.cy = rectHeight(newRect);
    // Together with the next flag, tells the receiver whether the client area really changed size
    // or place, whatever the caller asked for.
    if (!clientSized)
        pos.flags |= SWP_NOCLIENTSIZE;
    if (oldClient.left == newClient.left && oldClient.top == newClient.top)
        pos.flags |= SWP_NOCLIENTMOVE;
    send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

// The count just reserves space; more windows may be added later, and zero is accepted.
HDWP BeginDeferWindowPos(int count)
{
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto batch = std::make_shared<DeferBatch>();
    batch->positions.reserve(static_cast<size_t>(count));
    return toHandle<HDWP>(deferBatches().add(batch));
}

HDWP DeferWindowPos(HDWP handle, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                    UINT flags)
{
    auto batch = deferBatches().get(handleValue(handle));
    if (!batch) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!windowOrError(hwnd)) {
        // A bad window discards the whole batch, so the handle is dead afterwards and positions
        // gathered so far are not applied.
        deferBatches().remove(handleValue(handle));
        return nullptr;
    }
    for (auto& pos : batch->positions)
        if (pos.hwnd == hwnd) {
            // A second request for the same window replaces the first completely, flags included,
            // but keeps its place in the order.
            pos = {hwnd, insertAfter, x, y, cx, cy, flags};
            return handle;
        }
    batch->positions.push_back({hwnd, insertAfter, x, y, cx, cy, flags});
    return handle;
}

BOOL EndDeferWindowPos(HDWP handle)
{
    // Removed before it is applied, so message handlers running meanwhile cannot add to it or end
    // it twice.
    auto batch = deferBatches().remove(handleValue(handle));
    if (!batch) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BOOL ok = TRUE;
    // Windows destroyed since they were queued are skipped without counting as failure. A failed
    // entry does not stop the later ones.
    for (const auto& pos : batch->positions)
        if (IsWindow(pos.hwnd) &&
            !SetWindowPos(pos.hwnd, pos.hwndInsertAfter, pos.x, pos.y, pos.cx, pos.cy, pos.flags))
            ok = FALSE;
    return ok;
}

// Activation is not suppressed, so raising a visible top-level window also activates it.
BOOL BringWindowToTop(HWND hwnd)
{
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    auto w = windowOrError(hwnd);
    if (!w || !placement)
        return FALSE;
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    placement->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                         : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                    : SW_SHOWNORMAL;
    placement->ptMinPosition = {-1, -1};
    placement->ptMaxPosition = {-1, -1};
    // The saved rectangle is used while the window is minimized or maximized, when its current one
    // describes that state instead.
    placement->rcNormalPosition =
        (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    auto w = windowOrError(hwnd);
    if (!w || !placement)
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    // A minimized or maximized window stays put and the rectangle is kept for its restore. A
    // normal window moves at once, before ShowWindow, which would save the current rectangle on
    // leaving the normal state.
    if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        w->normalRect = r;
    } else {
        SetWindowPos(hwnd, nullptr, r.left, r.top, rectWidth(r), rectHeight(r),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        w->normalRect = r;
    }
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

// Returns whether the window was visible before, not whether the call succeeded. Each command
// becomes a set of position flags plus a target size state, which SetWindowPos then carries out.
BOOL ShowWindow(HWND hwnd, int command)
{
    auto w = windowOrError(hwnd);
    if (!w)
        return FALSE;
    bool wasVisible = w->style & WS_VISIBLE;
    bool child = w->style & WS_CHILD;
    UINT flags = 0;
    bool show = true;
    RECT target = w->rect;
    DWORD sizeState = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
    DWORD newSizeState = sizeState;

    switch (command) {
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        show = false;
        flags = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        if (inputState().active != hwnd)
            flags |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        newSizeState = WS_MINIMIZE;
        flags = SWP_SHOWWINDOW | SWP_FRAMECHANGED;
        if (command != SW_SHOWMINIMIZED)
            flags |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWMAXIMIZED:
        newSizeState = WS_MAXIMIZE;
        flags = SWP_SHOWWINDOW | SWP_FRAMECHANGED;
        break;
    case SW_SHOWNA:
    case SW_SHOW:
        // Already visible means nothing to do, so neither the z-order nor activation changes.
        if (wasVisible)
            return TRUE;
        flags = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
        if (command == SW_SHOWNA || child)
            flags |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE:
        flags = SWP_SHOWWINDOW;
        if (sizeState)
            newSizeState = 0;
        else
            flags |= SWP_NOSIZE | SWP_NOMOVE;
        if (command == SW_SHOWNOACTIVATE || child)
            flags |= SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    if (newSizeState != sizeState) {
        // Saved just when leaving the normal state. Going from minimized to maximized must keep
        // the older value, or a later restore would return to -32000,-32000.
        if (!sizeState)
            w->normalRect = w->rect;
        if (newSizeState == WS_MINIMIZE)
            target = {kMinimizedX, kMinimizedY, kMinimizedX + GetSystemMetrics(SM_CXMIN),
                      kMinimizedY + GetSystemMetrics(SM_CYMIN)};
        else if (newSizeState == WS_MAXIMIZE)
            target = maximizedRect(*w);
        else
            target = w->normalRect;
        // Set before SetWindowPos, so handlers called during the resize already see the new state
        // through IsIconic and IsZoomed.
        w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | newSizeState;
    } else if (command != SW_HIDE) {
        // The size state stays the same, so the rectangle must too. Hiding has set both flags
        // already.
        flags |= SWP_NOSIZE | SWP_NOMOVE;
    }
    if (show != wasVisible)
        callWindow(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0, kDeliverSent);
    if (!IsWindow(hwnd))
        return wasVisible;
    SetWindowPos(hwnd, HWND_TOP, target.left, target.top, rectWidth(target), rectHeight(target),
                 flags);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd)
{
    auto w = findWindow(hwnd);
    return w && reallyVisible(*w);
}

BOOL IsIconic(HWND hwnd)
{
    auto w = findWindow(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd)
{
    auto w = findWindow(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

// Returns the previous disabled state, not success. A call that changes nothing sends no messages.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    auto w = windowOrError(hwnd);
    if (!w)
        return FALSE;
    bool wasDisabled = w->style & WS_DISABLED;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        callWindow(hwnd, WM_ENABLE, TRUE, 0, kDeliverSent);
    } else if (!enable && !wasDisabled) {
        // Sent while the window is still enabled, so it can end a menu or drag before input is cut
        // off. Focus is then taken from it or its children, and capture from the window itself.
        callWindow(hwnd, WM_CANCELMODE, 0, 0, kDeliverSent);
        w->style |= WS_DISABLED;
        auto& in = inputState();
        if (in.focus && (in.focus == hwnd || IsChild(hwnd, in.focus)))
            SetFocus(nullptr);
        if (in.capture == hwnd)
            ReleaseCapture();
        callWindow(hwnd, WM_ENABLE, FALSE, 0, kDeliverSent);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    auto w = findWindow(hwnd);
    return w && !(w->style & WS_DISABLED);
}

HWND SetActiveWindow(HWND hwnd)
{
    HWND old = inputState().active;
    if (hwnd) {
        auto w = windowOrError(hwnd);
        if (!w)
            return nullptr;
        // Activation belongs to top-level windows, so a child passes the request up to the one
        // containing it.
        if (w->style & WS_CHILD)
            hwnd = topLevelOf(hwnd);
    }
    activateWindow(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return inputState().active; }

// Success means a valid handle. The foreground window itself is recorded inside activateWindow.
BOOL SetForegroundWindow(HWND hwnd)
{
    if (!windowOrError(hwnd))
        return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND GetForegroundWindow() { return inputState().foreground; }

// Changes the look of the title bar through WM_NCACTIVATE and leaves the real activation alone.
// One call draws one state; a further call without inversion restores the true look.
BOOL FlashWindow(HWND hwnd, BOOL invert)
{
    auto w = windowOrError(hwnd);
    if (!w)
        return FALSE;
    bool active = inputState().active == hwnd;
    callWindow(hwnd, WM_NCACTIVATE, invert ? !active : active, 0, kDeliverSent);
    return active ? TRUE : FALSE;
}
