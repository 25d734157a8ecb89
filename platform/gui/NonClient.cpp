// The non-client area in the classic look: frame, caption with its buttons, menu bar, client
// edge and scroll-bar places; painting and hit testing share one layout.

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/internal/MenuData.h"
#include "platform/gui/internal/WindowManager.h"

namespace platform::gui {

namespace {

// Parts of the non-client area in window coordinates (0, 0 at the window's top-left).
struct NonClientLayout {
    RECT window{};
    // The frame width is the same on all four sides; paintNonClient draws it and nonClientHitTest
    // uses it as the depth of the sizing border.
    int frame = 0;
    RECT caption{};  // empty without a caption
    // Any part the window lacks stays an empty rectangle. Painting tests that with IsRectEmpty and
    // hit testing relies on PtInRect failing, so neither has to look at the button styles again.
    RECT close{}, maximize{}, minimize{};
    RECT menuBar{};
    RECT client{};  // the client rectangle
    RECT vscroll{}, hscroll{};
};

// Works from the outside in: `inner` starts as the window without its frame and loses rows at the
// top, first to the caption, then to the menu bar. The client rectangle is not derived here but
// taken from the window, so whatever sets w.client must reserve the same space.
NonClientLayout layoutOf(const Window& w)
{
    NonClientLayout l;
    l.window = {0, 0, rectWidth(w.rect), rectHeight(w.rect)};
    l.frame = frameSize(w.style, w.exStyle);
    RECT inner = l.window;
    InflateRect(&inner, -l.frame, -l.frame);
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so a plain & would also accept a
    // window that merely has a border.
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
        int height = (w.exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION)
                                                     : GetSystemMetrics(SM_CYCAPTION);
        // The caption stops one row short of its height; paintNonClient fills that row with a
        // separating line.
        l.caption = {inner.left, inner.top, inner.right, inner.top + height - 1};
        inner.top += height;
        // With a caption height of 19 and a right edge at 200, the caption has 18 rows and the
        // buttons are 14 high and 16 wide: close spans 182 to 198, maximize 164 to 180 and
        // minimize 148 to 164.
        int size = rectHeight(l.caption) - 4;
        int right = l.caption.right - 2;
        if (w.style & WS_SYSMENU) {
            l.close = {right - size - 2, l.caption.top + 2, right, l.caption.top + 2 + size};
            right = l.close.left - 2;
            // Either box style brings both buttons, and without WS_SYSMENU there are none at all.
            if (w.style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
                l.maximize = {right - size - 2, l.close.top, right, l.close.bottom};
                l.minimize = {l.maximize.left - size - 2, l.close.top, l.maximize.left, l.close.bottom};
            }
        }
    }
    // As with the caption, the last row of the menu bar's height is left out for a line.
    if (hasMenuBar(w)) {
        l.menuBar = {inner.left, inner.top, inner.right, inner.top + GetSystemMetrics(SM_CYMENU) - 1};
        inner.top += GetSystemMetrics(SM_CYMENU);
    }
    // w.client and w.rect share one coordinate system, so taking off the window's corner gives
    // window coordinates.
    RECT client = w.client;
    OffsetRect(&client, -w.rect.left, -w.rect.top);
    l.client = client;
    // The scroll bars lie outside the client rectangle, directly against its right and bottom
    // edges.
    if (w.style & WS_VSCROLL)
        l.vscroll = {client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL),
                     client.bottom};
    if (w.style & WS_HSCROLL)
        l.hscroll = {client.left, client.bottom, client.right,
                     client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    return l;
}

HFONT captionFont()
{
    // Created on first use and shared by all captions from then on, so callers must not delete it.
    static HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                    VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    return font;
}

}  // namespace

// Paints from the frame inwards through a DC whose origin is the window's corner, so the layout's
// rectangles are used unchanged. `active` only selects the colours of border and caption.
void paintNonClient(HWND hwnd, bool active)
{
    auto w = findWindow(hwnd);
    if (!w)
        return;
    NonClientLayout l = layoutOf(*w);
    HDC hdc = GetWindowDC(hwnd);
    // The client area is not touched.
    ExcludeClipRect(hdc, l.client.left, l.client.top, l.client.right, l.client.bottom);
    if (l.frame > 0) {
        RECT r = l.window;
        if (l.frame == 1) {
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        } else {
            DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
            // DrawEdge with BF_ADJUST has already shrunk `r` by the two pixels of the raised edge,
            // so the loop starts at 2: a frame of 4 gets two more one-pixel rings.
            for (int i = 2; i < l.frame; ++i) {
                FrameRect(hdc, &r, GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
                InflateRect(&r, -1, -1);
            }
        }
    }
    if (!IsRectEmpty(&l.caption)) {
        FillRect(hdc, &l.caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        RECT line{l.caption.left, l.caption.bottom, l.caption.right, l.caption.bottom + 1};
        FillRect(hdc, &line, GetSysColorBrush(COLOR_BTNFACE));
        RECT text = l.caption;
        text.left += 4;
        // The text ends at the leftmost button, so a long title gets an ellipsis instead of
        // running beneath the buttons.
        if (!IsRectEmpty(&l.minimize))
            text.right = l.minimize.left;
        else if (!IsRectEmpty(&l.close))
            text.right = l.close.left;
        HGDIOBJ oldFont = SelectObject(hdc, captionFont());
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        DrawTextA(hdc, w->text.c_str(), static_cast<int>(w->text.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The shared font must not stay selected in a DC that is about to be released.
        SelectObject(hdc, oldFont);
        if (!IsRectEmpty(&l.close))
            DrawFrameControl(hdc, &l.close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        if (!IsRectEmpty(&l.maximize)) {
            DrawEdge(hdc, &l.maximize, EDGE_RAISED, BF_RECT | BF_MIDDLE);
            RECT box = l.maximize;
            // On a 16 by 14 button this leaves an 8 by 8 box; the extra row filled below gives it
            // a top line two pixels thick.
            InflateRect(&box, -4, -3);
            FrameRect(hdc, &box, GetSysColorBrush(COLOR_BTNTEXT));
            RECT top{box.left, box.top + 1, box.right, box.top + 2};
            FillRect(hdc, &top, GetSysColorBrush(COLOR_BTNTEXT));
        }
        if (!IsRectEmpty(&l.minimize)) {
            DrawEdge(hdc, &l.minimize, EDGE_RAISED, BF_RECT | BF_MIDDLE);
            RECT bar{l.minimize.left + 4, l.minimize.bottom - 5, l.minimize.left + 10,
                     l.minimize.bottom - 3};
            FillRect(hdc, &bar, GetSysColorBrush(COLOR_BTNTEXT));
        }
    }
    if (!IsRectEmpty(&l.menuBar)) {
        paintMenuBar(hwnd, hdc, l.menuBar);
        RECT line{l.menuBar.left, l.menuBar.bottom, l.menuBar.right, l.menuBar.bottom + 1};
        FillRect(hdc, &line, GetSysColorBrush(COLOR_BTNFACE));
    }
    if (w->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) {
        // The edge encloses the client area together with its scroll bars, so the rectangle is
        // first widened over the bars that exist and then inflated by the edge's own width.
        RECT edge = l.client;
        if (!IsRectEmpty(&l.vscroll))
            edge.right = l.vscroll.right;
        if (!IsRectEmpty(&l.hscroll))
            edge.bottom = l.hscroll.bottom;
        int width = (w->exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 1;
        InflateRect(&edge, width, width);
        DrawEdge(hdc, &edge, (w->exStyle & WS_EX_CLIENTEDGE) ? EDGE_SUNKEN : BDR_SUNKENOUTER,
                 BF_RECT);
    }
    if (!IsRectEmpty(&l.vscroll))
        paintScrollBar(hdc, w->scroll[SB_VERT], l.vscroll, true);
    if (!IsRectEmpty(&l.hscroll))
        paintScrollBar(hdc, w->scroll[SB_HORZ], l.hscroll, false);
    // Where both bars meet, a square remains that belongs to neither of them.
    if (!IsRectEmpty(&l.vscroll) && !IsRectEmpty(&l.hscroll)) {
        RECT corner{l.vscroll.left, l.hscroll.top, l.vscroll.right, l.hscroll.bottom};
        FillRect(hdc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    ReleaseDC(hwnd, hdc);
}

// Tests the parts in a fixed order against the same layout that is painted, and the first match
// wins. A point outside the window, or an unknown window, gives HTNOWHERE.
LRESULT nonClientHitTest(HWND hwnd, POINT screen)
{
    auto w = findWindow(hwnd);
    if (!w)
        return HTNOWHERE;
    RECT windowRect;
    GetWindowRect(hwnd, &windowRect);
    if (!PtInRect(&windowRect, screen))
        return HTNOWHERE;
    NonClientLayout l = layoutOf(*w);
    // The layout has its origin at the window's corner, so the screen point is moved there first.
    POINT p{screen.x - windowRect.left, screen.y - windowRect.top};
    if (PtInRect(&l.client, p))
        return HTCLIENT;
    // A maximized or minimized window cannot be sized, so its frame falls through to HTBORDER.
    if ((w->style & WS_THICKFRAME) && !(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
        // Corners reach along the frame for the height of a caption, which makes them easier to
        // grab than the thin frame alone. With a frame of 4 and a corner of 19, the point (10, 1)
        // is HTTOPLEFT, while (50, 1) in a wide window is HTTOP.
        int corner = GetSystemMetrics(SM_CYCAPTION);
        bool left = p.x < l.frame;
        bool right = p.x >= l.window.right - l.frame;
        bool top = p.y < l.frame;
        bool bottom = p.y >= l.window.bottom - l.frame;
        if (top || bottom || left || right) {
            bool nearLeft = p.x < corner;
            bool nearRight = p.x >= l.window.right - corner;
            bool nearTop = p.y < corner;
            bool nearBottom = p.y >= l.window.bottom - corner;
            if ((top && nearLeft) || (left && nearTop))
                return HTTOPLEFT;
            if ((top && nearRight) || (right && nearTop))
                return HTTOPRIGHT;
            if ((bottom && nearLeft) || (left && nearBottom))
                return HTBOTTOMLEFT;
            if ((bottom && nearRight) || (right && nearBottom))
                return HTBOTTOMRIGHT;
            return top ? HTTOP : bottom ? HTBOTTOM : left ? HTLEFT : HTRIGHT;
        }
    }
    if (PtInRect(&l.close, p))
        return HTCLOSE;
    if (PtInRect(&l.maximize, p))
        return HTMAXBUTTON;
    if (PtInRect(&l.minimize, p))
        return HTMINBUTTON;
    if (PtInRect(&l.caption, p))
        return HTCAPTION;
    if (PtInRect(&l.menuBar, p))
        return HTMENU;
    if (PtInRect(&l.vscroll, p))
        return HTVSCROLL;
    if (PtInRect(&l.hscroll, p))
        return HTHSCROLL;
    // What is left over: a frame that does not size, the client edge, the separating lines and the
    // square between the scroll bars.
    return HTBORDER;
}

// The result is in window coordinates, and empty when the window is unknown or has no such bar.
RECT scrollBarRect(HWND hwnd, int bar)
{
    auto w = findWindow(hwnd);
    if (!w)
        return {};
    NonClientLayout l = layoutOf(*w);
    return bar == SB_VERT ? l.vscroll : l.hscroll;
}

// The menu-bar item under a screen point of a window, -1 for none.
int menuBarItemAtScreen(HWND hwnd, POINT screen)
{
    RECT windowRect;
    if (!GetWindowRect(hwnd, &windowRect))
        return -1;
    return menuBarItemAt(GetMenu(hwnd), {screen.x - windowRect.left, screen.y - windowRect.top});
}

}  // namespace platform::gui
