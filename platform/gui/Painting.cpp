// Invalid regions, WM_PAINT support (BeginPaint/EndPaint), window device contexts and window
// scrolling. A top-level window and its children share the top-level window's surface; a
// window's DC is a clipped view of its part of it.

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gui/internal/WindowManager.h"

namespace platform::gui {

namespace {

// Redrawing switched off on a window also silences everything below it, so the whole parent chain
// is searched. A parent that no longer exists ends the search.
bool redrawSuppressed(const Window& window)
{
    if (window.redrawOff)
        return true;
    for (HWND p = window.parent; p;) {
        auto parent = findWindow(p);
        if (!parent)
            break;
        if (parent->redrawOff)
            return true;
        p = parent->parent;
    }
    return false;
}

// A window's rectangle in screen coordinates (whole window or client area).
RECT screenRect(const Window& w, bool wholeWindow)
{
    // rect and client share one coordinate system, so the shift that puts the client corner on its
    // screen position fits both. With client.left 14 shown at 114, the shift is 100 and a
    // rect.left of 10 becomes 110.
    POINT origin = clientOrigin(w);
    RECT r = wholeWindow ? w.rect : w.client;
    OffsetRect(&r, origin.x - w.client.left, origin.y - w.client.top);
    return r;
}

// Invalidates or validates part of a window; `area` is in its client coordinates.
void redraw(HWND hwnd, const Region& area, UINT flags, bool whole)
{
    auto w = findWindow(hwnd);
    if (!w)
        return;
    RECT client{0, 0, rectWidth(w->client), rectHeight(w->client)};
    // Only the part inside the client area enters the update region, so callers may pass areas
    // that reach beyond it.
    Region part = area;
    part.intersect(client);
    if (flags & RDW_INVALIDATE) {
        w->update.unite(part);
        // An area that misses the client entirely must not cause an erase.
        if ((flags & RDW_ERASE) && !part.empty())
            w->erasePending = true;
        if (flags & RDW_FRAME)
            w->framePending = true;
    } else if (flags & RDW_VALIDATE) {
        w->update.subtract(part);
        // The erase mark belongs to the update region as a whole and is dropped only when nothing
        // invalid remains.
        if (w->update.empty())
            w->erasePending = false;
        if (flags & RDW_NOFRAME)
            w->framePending = false;
    }
    if (flags & RDW_INTERNALPAINT)
        w->internalPaint = true;
    if (flags & RDW_NOINTERNALPAINT)
        w->internalPaint = false;
    // Without an explicit flag the style decides: a parent lacking WS_CLIPCHILDREN paints over its
    // children, so they have to be invalidated along with it.
    bool children = (flags & RDW_ALLCHILDREN) ||
                    (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (!children)
        return;
    for (HWND childHandle : w->children) {
        auto child = findWindow(childHandle);
        if (!child || !(child->style & WS_VISIBLE))
            continue;
        // The child's part of the area, moved into the child's client coordinates.
        Region childArea = whole ? Region(RECT{0, 0, rectWidth(child->client), rectHeight(child->client)})
                                 : area;
        // `area` and child->rect are both in the parent's client coordinates. For an area of 0 to
        // 50 and a child whose rect starts at 40 and client at 42, the overlap 40 to 50 becomes -2
        // to 8, and the recursive call trims it to 0 to 8.
        if (!whole) {
            childArea.intersect(child->rect);
            if (childArea.empty())
                continue;
            childArea.offset(-child->client.left, -child->client.top);
        }
        UINT childFlags = flags;
        if ((flags & RDW_FRAME) && !whole && !Region(area).intersects(child->rect))
            childFlags &= ~RDW_FRAME;
        redraw(childHandle, childArea, childFlags, whole);
    }
}

// Sends the pending frame and background messages without painting the content: the update region
// stays as it is, so WM_PAINT is still due. A hidden or suppressed window keeps its marks for
// later.
void eraseNow(HWND hwnd)
{
    auto w = findWindow(hwnd);
    if (!w || !reallyVisible(*w) || redrawSuppressed(*w))
        return;
    if (w->framePending) {
        // Each mark is cleared before its message goes out, so a handler that invalidates again
        // sets a new one that is not lost.
        w->framePending = false;
        callWindow(hwnd, WM_NCPAINT, 1, 0, kDeliverSent);
    }
    if (w->erasePending) {
        w->erasePending = false;
        HDC hdc = GetDCEx(hwnd, nullptr, DCX_CACHE);
        if (auto dc = findDc(hdc)) {
            // Limits the erase to the invalid part; otherwise the background would wipe out
            // content that nobody repaints.
            Region clip = w->update;
            dc->state.clip = clip;
        }
        callWindow(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0, kDeliverSent);
        ReleaseDC(hwnd, hdc);
    }
}

// Paints parents before children. Hidden and suppressed windows get no WM_PAINT and keep their
// update regions.
void updateNow(HWND hwnd, bool children)
{
    auto w = findWindow(hwnd);
    if (!w)
        return;
    if (reallyVisible(*w) && !redrawSuppressed(*w) &&
        (!w->update.empty() || w->internalPaint || w->framePending))
        callWindow(hwnd, WM_PAINT, 0, 0, kDeliverSent);
    if (!children)
        return;
    // Iterates over a copy, because a paint handler may create or destroy children; handles that
    // have gone are skipped by the lookup.
    auto list = w->children;
    for (HWND child : list)
        updateNow(child, true);
}

}  // namespace

// Works in screen coordinates: starts from the window's own rectangle, cuts it down to each
// ancestor's client area, takes away what covers it, and finally moves the result so that the
// window's or client area's corner is 0, 0.
Region visibleRegion(const Window& window, bool wholeWindow, bool clipChildren)
{
    if (!reallyVisible(window) || redrawSuppressed(window))
        return Region();
    RECT own = screenRect(window, wholeWindow);
    Region region(own);
    // Ancestors' client areas, and siblings above each window in the chain that clips them.
    const Window* current = &window;
    // Keeps the ancestor that `current` points to alive while the loop climbs.
    std::shared_ptr<Window> holder;
    while (current->parent) {
        auto parent = findWindow(current->parent);
        if (!parent)
            break;
        region.intersect(screenRect(*parent, false));
        if (current->style & WS_CLIPSIBLINGS) {
            for (HWND sibling : parent->children) {
                // The list runs from front to back, so the siblings before this window lie above
                // it and those after it cannot cover it.
                if (sibling == current->handle)
                    break;
                auto s = findWindow(sibling);
                if (s && (s->style & WS_VISIBLE))
                    region.subtract(screenRect(*s, true));
            }
        }
        holder = parent;
        current = holder.get();
    }
    if (clipChildren)
        for (HWND childHandle : window.children) {
            auto child = findWindow(childHandle);
            if (child && (child->style & WS_VISIBLE))
                region.subtract(screenRect(*child, true));
        }
    region.offset(-own.left, -own.top);
    return region;
}

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

// A region takes precedence over a rectangle, and with neither the whole client area is meant.
// Marks are changed first and messages sent afterwards, so an immediate update already sees the
// new invalid area. Without a window the call applies to every top-level window.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN regionHandle, UINT flags)
{
    if (!hwnd) {
        for (HWND top : platform::topLevelWindows())
            RedrawWindow(top, rect, regionHandle, flags);
        return TRUE;
    }
    auto w = windowOrError(hwnd);
    if (!w)
        return FALSE;
    Region area;
    bool whole = false;
    if (auto region = findRegion(regionHandle)) {
        area = region->region;
    } else if (rect) {
        area = Region(*rect);
    } else {
        area = Region(RECT{0, 0, rectWidth(w->client), rectHeight(w->client)});
        // Tells redraw() to give each child its full client area instead of an overlap.
        whole = true;
    }
    // A call that only asks for an update, such as UpdateWindow, leaves the marks alone.
    if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT))
        redraw(hwnd, area, flags, whole);
    if (flags & RDW_UPDATENOW) {
        // Children are updated too unless RDW_NOCHILDREN is given without RDW_ALLCHILDREN.
        updateNow(hwnd, (flags & RDW_ALLCHILDREN) || !(flags & RDW_NOCHILDREN));
    } else if (flags & RDW_ERASENOW) {
        eraseNow(hwnd);
    }
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    // Children keep their own invalid areas: the parent having painted says nothing about them.
    return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN region)
{
    return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL UpdateWindow(HWND hwnd)
{
    return RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase)
{
    auto w = windowOrError(hwnd);
    if (!w)
        return FALSE;
    // Erasing comes first but does not shrink the update region, so the answer still describes
    // what WM_PAINT has to draw.
    if (erase)
        eraseNow(hwnd);
    RECT r = w->update.empty() ? RECT{} : w->update.extents();
    if (rect)
        *rect = r;
    return !w->update.empty();
}

int GetUpdateRgn(HWND hwnd, HRGN regionHandle, BOOL erase)
{
    auto w = windowOrError(hwnd);
    auto region = findRegion(regionHandle);
    if (!w || !region)
        return ERROR;
    if (erase)
        eraseNow(hwnd);
    // The caller's region receives a copy; changing it later does not affect the window.
    region->region = w->update;
    return regionTypeOf(w->update);
}

namespace {

// How a window's device context treats the window's WS_CLIPCHILDREN style.
enum class ChildrenStyle { Clip, Ignore };

// Builds a DC onto the top-level window's surface, offset to this window and clipped to what is
// visible of it. The clip is computed once here, so a DC held across a move or a change of
// visibility keeps the old one.
HDC windowDc(HWND hwnd, HRGN clip, DWORD flags, ChildrenStyle style)
{
    if (!hwnd)
        return createScreenDc();
    auto w = windowOrError(hwnd);
    if (!w)
        return nullptr;
    bool whole = flags & DCX_WINDOW;
    auto top = findWindow(topLevelOf(hwnd));
    auto dc = std::make_shared<DeviceContext>(DeviceContext::Kind::Window);
    dc->hwnd = hwnd;
    dc->wholeWindow = whole;
    bool clipChildren = (flags & DCX_CLIPCHILDREN) ||
                        (style == ChildrenStyle::Clip && (w->style & WS_CLIPCHILDREN));
    // A whole-window DC is not clipped by children, even when DCX_CLIPCHILDREN is set.
    Region visible = visibleRegion(*w, whole, clipChildren && !whole);
    if (auto region = findRegion(clip)) {
        if (flags & DCX_INTERSECTRGN)
            visible.intersect(region->region);
        else if (flags & DCX_EXCLUDERGN)
            visible.subtract(region->region);
    }
    // Drawing is collected as a dirty area of the top-level window, which ReleaseDC presents. The
    // callback holds the handle rather than the window, so drawing after the window is destroyed
    // records nothing.
    if (top)
        dc->surfaceChanged = [topHandle = top->handle](const RECT& area) {
            if (auto shown = findWindow(topHandle))
                shown->dirty.unite(area);
        };
    dc->setTarget(top ? top->surface : nullptr, surfaceOffset(*w, whole), std::move(visible));
    return addDc(dc);
}

}  // namespace

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags)
{
    return windowDc(hwnd, clip, flags, ChildrenStyle::Clip);
}

HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, 0); }

HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW); }

// Drawing reaches the display here, not at each drawing call, so a DC that is never released may
// leave its output unseen. Memory DCs are refused with 0.
int ReleaseDC(HWND, HDC hdc)
{
    auto dc = findDc(hdc);
    if (!dc || dc->kind == DeviceContext::Kind::Memory)
        return 0;
    removeDc(hdc);
    if (dc->hwnd)
        if (auto top = findWindow(topLevelOf(dc->hwnd)); top && !top->dirty.empty())
            displayPresent(*top);
    return 1;
}

HWND WindowFromDC(HDC hdc)
{
    auto dc = findDc(hdc);
    return dc ? dc->hwnd : nullptr;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    auto w = windowOrError(hwnd);
    if (!w || !paint)
        return nullptr;
    BeginPaintScope scope;
    // The update region and all marks are taken before any message is sent, so whatever handlers
    // invalidate from here on counts towards the next WM_PAINT.
    Region update = std::move(w->update);
    w->update = Region();
    bool erase = w->erasePending;
    bool frame = w->framePending;
    w->erasePending = false;
    w->framePending = false;
    w->internalPaint = false;
    if (frame)
        callWindow(hwnd, WM_NCPAINT, 1, 0, kDeliverSent);
    HDC hdc = GetDCEx(hwnd, nullptr, 0);
    auto dc = findDc(hdc);
    if (!dc)
        return nullptr;
    // Restricts drawing to the part that was invalid; this has to happen before WM_ERASEBKGND,
    // which uses the same DC.
    Region visible = dc->visible();
    visible.intersect(update);
    dc->setTarget(dc->surface(), dc->origin(), visible);
    *paint = PAINTSTRUCT{};
    paint->hdc = hdc;
    RECT client{0, 0, rectWidth(w->client), rectHeight(w->client)};
    RECT box = update.empty() ? RECT{} : update.extents();
    IntersectRect(&paint->rcPaint, &box, &client);
    paint->fErase = FALSE;
    // fErase is TRUE only if an erase was due and the handler answered 0, which leaves the
    // background to the paint code.
    if (erase)
        paint->fErase = callWindow(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0,
                                   kDeliverSent) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (!paint)
        return FALSE;
    ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip,
                   HRGN updateRegion, RECT* updateRect, UINT flags)
{
    auto w = windowOrError(hwnd);
    if (!w)
        return ERROR;
    RECT client{0, 0, rectWidth(w->client), rectHeight(w->client)};
    RECT area = scroll ? *scroll : client;
    IntersectRect(&area, &area, &client);
    RECT limit = client;
    if (clip)
        IntersectRect(&limit, &limit, clip);
    // Copy the pixels that stay visible, then invalidate what was uncovered. Children that
    // move along keep their pixels: the copy takes them too, whatever the window's style.
    HDC hdc = windowDc(hwnd, nullptr, 0,
                       (flags & SW_SCROLLCHILDREN) ? ChildrenStyle::Ignore : ChildrenStyle::Clip);
    // Pixels are taken from and placed inside the clip only. Scrolling a 100-pixel-high client by
    // dy = -10 gives a target of 0 to 90, copied from row 10 on, and leaves 90 to 100 uncovered.
    RECT source = area;
    IntersectRect(&source, &source, &limit);
    RECT moved = source;
    OffsetRect(&moved, dx, dy);
    RECT target;
    IntersectRect(&target, &moved, &limit);
    if (!IsRectEmpty(&target))
        BitBlt(hdc, target.left, target.top, rectWidth(target), rectHeight(target), hdc,
               target.left - dx, target.top - dy, SRCCOPY);
    ReleaseDC(hwnd, hdc);
    Region uncovered(area);
    uncovered.intersect(limit);
    uncovered.subtract(target);
    // Pending invalid parts move with the pixels.
    if (!w->update.empty()) {
        // The copy also moved stale pixels: a part invalid at rows 40 to 50 is now shown at 30 to
        // 40 and needs repainting there.
        Region pending = w->update;
        pending.intersect(source);
        pending.offset(dx, dy);
        uncovered.unite(pending);
    }
    if (flags & SW_SCROLLCHILDREN) {
        // Children are moved after the copy, which needs them at their old places, and without a
        // redraw because their pixels have already moved. The list is copied since moving a window
        // can run handlers that change it.
        auto children = w->children;
        for (HWND child : children) {
            auto c = findWindow(child);
            if (!c || (scroll && !Region(area).intersects(c->rect)))
                continue;
            SetWindowPos(child, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0,
                         SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    }
    if (auto region = findRegion(updateRegion))
        region->region = uncovered;
    if (updateRect)
        *updateRect = uncovered.empty() ? RECT{} : uncovered.extents();
    // Without SW_INVALIDATE nothing is marked, and the caller must repaint from the region or
    // rectangle returned. RedrawWindow takes a region handle, hence the temporary one.
    if (flags & SW_INVALIDATE) {
        auto handle = CreateRectRgn(0, 0, 0, 0);
        findRegion(handle)->region = uncovered;
        RedrawWindow(hwnd, nullptr, handle,
                     RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) |
                         ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0));
        DeleteObject(handle);
    }
    return regionTypeOf(uncovered);
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    // Children move along only when the whole client area scrolls.
    UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN);
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR;
}
