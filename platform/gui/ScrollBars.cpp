// The standard scroll bars of windows: state, drawing and mouse tracking.

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gui/Modal.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/internal/WindowManager.h"
#include "platform/os/LastError.h"

namespace platform::gui {

namespace {

// In pixels along the bar: the least length of a proportional thumb, and the shortest track that
// gets a thumb.
constexpr int kMinimumThumb = 8;

// The highest position: the range less the page that shows.
int maxPosition(const ScrollState& s)
{
    // With range 0 to 99 and page 10 the last position is 90, where positions 90 to 99 show. A
    // page of 0 or 1 takes nothing off, and a page larger than the range gives s.min, so the
    // result is never below s.min.
    return std::max(s.min, s.max - std::max(0, static_cast<int>(s.page) - 1));
}

// When this is false the bar has no thumb, its arrows are drawn inactive and a press on it sends
// nothing. When it is true the span of positions is above zero, which partsOf and the thumb drag
// rely on.
bool scrollable(const ScrollState& s) { return !s.disabled && maxPosition(s) > s.min; }

// The parts of a bar along its length: arrows at both ends, the track between, the thumb.
struct ScrollParts {
    int length = 0;
    int arrow = 0;
    int thumbStart = 0;  // along the bar, from its start
    int thumbLength = 0;  // 0: no thumb
};

// Painting and mouse tracking both measure the bar here, so what is drawn is what the mouse hits.
// For a vertical bar 16 wide and 200 high, range 0 to 99, page 10, position 45: arrows 16, track
// 168, thumb 168 * 10 / 100 = 16, and its start 16 + 152 * 45 / 90 = 92.
ScrollParts partsOf(const ScrollState& s, const RECT& rect, bool vertical, int position)
{
    ScrollParts p;
    p.length = vertical ? rectHeight(rect) : rectWidth(rect);
    int breadth = vertical ? rectWidth(rect) : rectHeight(rect);
    // Arrows are square until the bar is shorter than two of them, then they share it: length 20
    // and breadth 16 give two arrows of 10 and no track.
    p.arrow = std::min(breadth, p.length / 2);
    int track = p.length - 2 * p.arrow;
    if (!scrollable(s) || track < kMinimumThumb)
        return p;
    int range = s.max - s.min + 1;
    // The multiplication is done in 64 bits, since track times page can exceed an int. Without a
    // page there is no proportion to show, so the thumb is as long as the bar is broad, if the
    // track allows.
    p.thumbLength = s.page ? std::max(kMinimumThumb, static_cast<int>(track * static_cast<long long>(s.page) / range))
                           : std::min(breadth, track);
    p.thumbLength = std::min(p.thumbLength, track);
    int span = maxPosition(s) - s.min;
    // Spreads the positions over the track the thumb leaves free, so the last position puts its
    // end against the second arrow. The division needs the scrollable check above, which rules out
    // a span of 0.
    p.thumbStart = p.arrow + static_cast<int>(static_cast<long long>(track - p.thumbLength) *
                                              (std::clamp(position, s.min, maxPosition(s)) - s.min) / span);
    return p;
}

// Cuts a piece out of the bar by offsets from its start, keeping the full breadth, so callers need
// not care about the direction.
RECT along(const RECT& rect, bool vertical, int from, int to)
{
    if (vertical)
        return {rect.left, rect.top + from, rect.right, rect.top + to};
    return {rect.left + from, rect.top, rect.left + to, rect.bottom};
}

void setVisible(HWND hwnd, int bar, bool visible)
{
    auto w = findWindow(hwnd);
    if (!w)
        return;
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    // Stops when the style already says so, which spares a frame change at each SetScrollInfo that
    // leaves visibility alone.
    if (((w->style & bit) != 0) == visible)
        return;
    w->style = visible ? (w->style | bit) : (w->style & ~bit);
    // Size, place and order stay; the call is made for SWP_FRAMECHANGED, which has the frame
    // worked out again now that the bar takes or gives back room.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// A control's bar is its client area, so it is invalidated; a standard bar lies in the frame,
// which is painted again as a whole, whichever of the two bars is given.
void redrawBar(HWND hwnd, int bar)
{
    if (bar == SB_CTL) {
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    auto w = findWindow(hwnd);
    if (w && reallyVisible(*w))
        paintNonClient(hwnd, inputState().active == topLevelOf(hwnd));
}

bool validBar(int bar) { return bar == SB_HORZ || bar == SB_VERT || bar == SB_CTL; }

// A scroll bar control keeps its state in the slot of its direction.
int slotOf(const Window& w, int bar)
{
    // A standard bar's number is its index: SB_HORZ 0, SB_VERT 1. SB_CTL is 2 and must be mapped
    // before it indexes the scroll states.
    if (bar != SB_CTL)
        return bar;
    return (w.style & 1) ? SB_VERT : SB_HORZ;  // SBS_VERT
}

}  // namespace

// Draws the thumb from pos, not trackPos, so during a drag it moves only when the window sets its
// position in answer to the messages.
void paintScrollBar(HDC hdc, const ScrollState& state, const RECT& rect, bool vertical)
{
    ScrollParts p = partsOf(state, rect, vertical, state.pos);
    FillRect(hdc, &rect, GetSysColorBrush(COLOR_SCROLLBAR));
    UINT inactive = scrollable(state) ? 0 : DFCS_INACTIVE;
    RECT first = along(rect, vertical, 0, p.arrow);
    RECT second = along(rect, vertical, p.length - p.arrow, p.length);
    DrawFrameControl(hdc, &first, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
    DrawFrameControl(hdc, &second, DFC_SCROLL,
                     (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
    if (p.thumbLength) {
        RECT thumb = along(rect, vertical, p.thumbStart, p.thumbStart + p.thumbLength);
        DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

// Turns one press into scroll messages: an arrow or the track sends a single line or page message,
// the thumb runs a modal drag, and SB_ENDSCROLL closes both. Nothing here changes pos; that is up
// to the receiver.
void trackScrollBar(HWND hwnd, int bar, POINT screen)
{
    auto w = findWindow(hwnd);
    if (!w)
        return;
    // A scroll bar control is its whole client area and tells its parent.
    bool control = bar == SB_CTL;
    RECT rect;
    if (control) {
        GetClientRect(hwnd, &rect);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        OffsetRect(&rect, origin.x, origin.y);
    } else {
        rect = scrollBarRect(hwnd, bar);
        RECT windowRect;
        GetWindowRect(hwnd, &windowRect);
        OffsetRect(&rect, windowRect.left, windowRect.top);
    }
    int slot = slotOf(*w, bar);
    if (IsRectEmpty(&rect) || !scrollable(w->scroll[slot]))
        return;
    // From here on bar indexes the scroll state, also inside the drag loop, so whether this is a
    // control must be read from `control`.
    bar = slot;
    bool vertical = slot == SB_VERT;
    UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    HWND target = control ? GetParent(hwnd) : hwnd;
    LPARAM from = control ? reinterpret_cast<LPARAM>(hwnd) : 0;
    const ScrollState& s = w->scroll[slot];
    ScrollParts p = partsOf(s, rect, vertical, s.pos);
    int at = vertical ? screen.y - rect.top : screen.x - rect.left;
    // Only the low 16 bits of a position fit in the message. A window with a larger range can read
    // the full value from nTrackPos during the drag.
    auto scroll = [&](WORD code, int pos) {
        SendMessageA(target, message, MAKEWPARAM(code, static_cast<WORD>(pos)), from);
    };
    if (at < p.arrow)
        scroll(SB_LINEUP, 0);
    else if (at >= p.length - p.arrow)
        scroll(SB_LINEDOWN, 0);
    else if (at < p.thumbStart)
        scroll(SB_PAGEUP, 0);
    else if (at >= p.thumbStart + p.thumbLength)
        scroll(SB_PAGEDOWN, 0);
    else {
        // Dragging the thumb: the track position follows the mouse; the window moves the
        // position when the button goes up.
        int grip = at - p.thumbStart;
        // The distance the thumb can travel, not the whole track: the inverse of the thumbStart
        // formula in partsOf.
        int track = p.length - 2 * p.arrow - p.thumbLength;
        int span = maxPosition(s) - s.min;
        int position = s.pos;
        bool done = false;
        SetCapture(hwnd);
        // Ends at button up or when something else takes the capture; both ways lead to
        // SB_THUMBPOSITION with the last position.
        ModalLoops::run(hwnd, [&] { return done || GetCapture() != hwnd; }, [&](MSG& msg) {
            if (msg.message == WM_MOUSEMOVE) {
                // Taking off the grip keeps the thumb under the point where it was caught. With
                // travel 152, span 90, arrow 16, grip 4 and the mouse at 100, this is 80 and the
                // position 80 * 90 / 152 = 47.
                int along = (vertical ? msg.pt.y - rect.top : msg.pt.x - rect.left) - grip - p.arrow;
                position = track > 0 ? s.min + static_cast<int>(static_cast<long long>(
                                                   std::clamp(along, 0, track)) * span / track)
                                     : s.min;
                // Stored before the message goes out, so its handler can ask for it with
                // SIF_TRACKPOS. The window is looked up at each move because a handler may have
                // destroyed it.
                if (auto window = findWindow(hwnd))
                    window->scroll[bar].trackPos = position;
                scroll(SB_THUMBTRACK, position);
                return true;
            }
            if (msg.message == WM_LBUTTONUP) {
                done = true;
                return true;
            }
            return false;
        });
        if (GetCapture() == hwnd)
            ReleaseCapture();
        scroll(SB_THUMBPOSITION, position);
    }
    // The handlers of the messages above may have destroyed the window.
    if (IsWindow(hwnd))
        scroll(SB_ENDSCROLL, 0);
}

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw)
{
    auto w = windowOrError(hwnd);
    // The error is set only when the window was found, so it does not replace what windowOrError
    // left. The 0 returned can also be a valid position.
    if (!w || !info || !validBar(bar)) {
        if (w)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ScrollState& s = w->scroll[slotOf(*w, bar)];
    // The order matters: the page is limited by the new range, and the position by both. With
    // range 0 to 99 and page 10, asking for position 95 stores and returns 90. A maximum below the
    // minimum becomes the minimum.
    if (info->fMask & SIF_RANGE) {
        s.min = info->nMin;
        s.max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        s.page = std::min<UINT>(info->nPage, static_cast<UINT>(s.max - s.min + 1));
    if (info->fMask & SIF_POS)
        s.pos = info->nPos;
    // Done whatever the mask says, since a new range or page can leave the old position outside.
    s.pos = std::clamp(s.pos, s.min, maxPosition(s));
    // Position changes never show or hide a bar, and a scroll bar control stays visible whatever
    // its range.
    if ((info->fMask & (SIF_RANGE | SIF_PAGE)) && bar != SB_CTL) {
        bool needed = maxPosition(s) > s.min;
        if (info->fMask & SIF_DISABLENOSCROLL) {
            s.disabled = !needed;
            setVisible(hwnd, bar, true);
        } else {
            setVisible(hwnd, bar, needed);
        }
    }
    if (redraw)
        redrawBar(hwnd, bar);
    return s.pos;
}

// Writes just the fields fMask asks for; the others keep the caller's values.
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    auto w = windowOrError(hwnd);
    if (!w || !info || !validBar(bar))
        return FALSE;
    const ScrollState& s = w->scroll[slotOf(*w, bar)];
    if (info->fMask & SIF_RANGE) {
        info->nMin = s.min;
        info->nMax = s.max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = s.page;
    if (info->fMask & SIF_POS)
        info->nPos = s.pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = s.trackPos;
    return TRUE;
}

// Reads the old position first, as SetScrollInfo returns the new one. The new position is limited
// to the range there.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    int old = GetScrollPos(hwnd, bar);
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &info, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw)
{
    // Checked here because SetScrollInfo answers a position, from which failure cannot be told.
    if (!IsWindow(hwnd) || !validBar(bar))
        return FALSE;
    SCROLLINFO info{sizeof info, SIF_RANGE, min, max, 0, 0, 0};
    SetScrollInfo(hwnd, bar, &info, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max)
{
    SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &info))
        return FALSE;
    // Either pointer may be null when the caller wants one end only.
    if (min)
        *min = info.nMin;
    if (max)
        *max = info.nMax;
    return TRUE;
}

// Changes visibility alone and keeps range, page and position. A later SetScrollInfo with a range
// or page decides visibility anew.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    if (!windowOrError(hwnd))
        return FALSE;
    if (bar == SB_HORZ || bar == SB_BOTH)
        setVisible(hwnd, SB_HORZ, show);
    if (bar == SB_VERT || bar == SB_BOTH)
        setVisible(hwnd, SB_VERT, show);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    auto w = windowOrError(hwnd);
    if (!w)
        return FALSE;
    // Only disabling both arrows disables a bar; other values of `arrows` enable it.
    for (int b : {SB_HORZ, SB_VERT})
        if (static_cast<UINT>(b) == bar || bar == SB_BOTH)
            w->scroll[b].disabled = arrows == ESB_DISABLE_BOTH;
    // One call serves both bars, since redrawBar paints the whole frame for either.
    redrawBar(hwnd, SB_HORZ);
    return TRUE;
}
