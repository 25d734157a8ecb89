// The default window procedure: what every window does unless its procedure does otherwise.

#include <algorithm>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gui/Modal.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/internal/MenuData.h"
#include "platform/gui/internal/WindowManager.h"

namespace platform::gui {

namespace {

// Answers the messages a window procedure passes on, reading and changing the window's record and
// sending further messages where one leads to another. A press on the caption or border becomes
// WM_SYSCOMMAND, which systemCommand turns into a move or size; a finished position change becomes
// WM_MOVE and WM_SIZE. These go back through send to the window's own procedure, so it can step in
// before the default acts. A handle with no window gets 0.
LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return callWindow(hwnd, message, wParam, lParam, kDeliverSent);
}

// Null stays null and makes WM_ERASEBKGND answer 0, for not erased. COLOR_WINDOW is 5, so a class
// brush of 6 yields the system brush for index 5.
HBRUSH classBrush(const Window& w)
{
    HBRUSH brush = w.windowClass->background;
    auto value = reinterpret_cast<std::uintptr_t>(brush);
    // A system colour index plus one stands for that colour.
    if (value > 0 && value <= COLOR_GRADIENTINACTIVECAPTION + 1)
        return GetSysColorBrush(static_cast<int>(value) - 1);
    return brush;
}

HCURSOR sizeCursor(LRESULT hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return LoadCursorA(nullptr, IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM: return LoadCursorA(nullptr, IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return LoadCursorA(nullptr, IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return LoadCursorA(nullptr, IDC_SIZENESW);
    default: return LoadCursorA(nullptr, IDC_ARROW);
    }
}

// Moves (SC_MOVE) or sizes (SC_SIZE with the WMSZ_ edge in the low bits) a window after the
// mouse until the button goes up; Escape puts it back.
void trackMoveSize(HWND hwnd, WPARAM command, POINT start)
{
    auto w = findWindow(hwnd);
    bool sizing = (command & 0xFFF0) == SC_SIZE;
    if (!w || (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) || (sizing && !(w->style & WS_THICKFRAME)))
        return;
    int edge = sizing ? static_cast<int>(command & 0x0F) : 0;
    RECT origin;
    GetWindowRect(hwnd, &origin);
    // Rectangles here are in screen coordinates, but SetWindowPos expects a child's position in
    // its parent's client coordinates. A move leaves the size alone through SWP_NOSIZE.
    auto place = [&](const RECT& screen) {
        POINT at{screen.left, screen.top};
        if (w->style & WS_CHILD)
            ScreenToClient(w->parent, &at);
        SetWindowPos(hwnd, nullptr, at.x, at.y, rectWidth(screen), rectHeight(screen),
                     SWP_NOZORDER | SWP_NOACTIVATE | (sizing ? 0 : SWP_NOSIZE));
    };
    send(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    SetCapture(hwnd);
    bool done = false;
    // The loop also ends when the capture goes elsewhere or the window is destroyed, since then no
    // button-up may arrive to set done.
    ModalLoops::run(
        hwnd, [&] { return done || GetCapture() != hwnd || !IsWindow(hwnd); },
        [&](MSG& msg) {
            switch (msg.message) {
            case WM_MOUSEMOVE: {
                int dx = msg.pt.x - start.x;
                int dy = msg.pt.y - start.y;
                // Each step starts again from the first rectangle and the whole mouse distance, so
                // limits applied along the way do not add up: after a stop at the minimum width,
                // the edge meets the mouse again on the way back.
                RECT r = origin;
                if (!sizing) {
                    OffsetRect(&r, dx, dy);
                } else {
                    // Corners match two tests: with edge 8, the bottom right, dx = 10 and dy = 5
                    // move right by 10 and bottom by 5, while left and top stay.
                    if (edge == 1 || edge == 4 || edge == 7)  // WMSZ_LEFT, TOPLEFT, BOTTOMLEFT
                        r.left += dx;
                    if (edge == 2 || edge == 5 || edge == 8)
                        r.right += dx;
                    if (edge == 3 || edge == 4 || edge == 5)
                        r.top += dy;
                    if (edge == 6 || edge == 7 || edge == 8)
                        r.bottom += dy;
                }
                // The window may change the rectangle it is dragged to.
                send(hwnd, sizing ? WM_SIZING : WM_MOVING, sizing ? static_cast<WPARAM>(edge) : 0,
                     reinterpret_cast<LPARAM>(&r));
                place(r);
                return true;
            }
            case WM_LBUTTONUP: done = true; return true;
            case WM_KEYDOWN:
                if (msg.wParam == VK_ESCAPE) {
                    place(origin);
                    done = true;
                }
                return true;
            default: return false;
            }
        });
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (IsWindow(hwnd))
        send(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

LRESULT systemCommand(HWND hwnd, WPARAM command, LPARAM lParam)
{
    // The low four bits are masked off because they can carry the border or hit code: SC_SIZE + 8
    // is 0xF008, which masks to 0xF000, SC_SIZE.
    switch (command & 0xFFF0) {
    case SC_MOVE:
    case SC_SIZE: trackMoveSize(hwnd, command, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); break;
    case SC_CLOSE: send(hwnd, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    case SC_MOUSEMENU:
        trackMenuBar(hwnd, menuBarItemAtScreen(hwnd, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), 0);
        break;
    case SC_KEYMENU: trackMenuBar(hwnd, -1, static_cast<WPARAM>(lParam)); break;
    default: break;
    }
    return 0;
}

}  // namespace

LRESULT defaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    bool child = w->style & WS_CHILD;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            w->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        // With wParam set, the rectangle is the first of NCCALCSIZE_PARAMS; otherwise lParam
        // points straight at it. The client rectangle replaces the window rectangle in place.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                         : reinterpret_cast<RECT*>(lParam);
        if (r)
            *r = clientFromWindow(*r, w->style, w->exStyle, hasMenuBar(*w));
        return 0;
    }
    case WM_NCHITTEST: return nonClientHitTest(hwnd, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: paintNonClient(hwnd, inputState().active == hwnd); return 0;
    case WM_NCACTIVATE:
        if (!child && reallyVisible(*w))
            paintNonClient(hwnd, wParam != 0);
        return TRUE;
    case WM_PAINT: {
        // The empty pair marks the update region as painted; without it WM_PAINT would keep
        // coming.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = classBrush(*w);
        if (!brush)
            return 0;
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (!child) {
            displayTitle(*w);
            if ((w->style & WS_CAPTION) == WS_CAPTION && reallyVisible(*w))
                paintNonClient(hwnd, inputState().active == hwnd);
        }
        return TRUE;
    case WM_GETTEXT: {
        // A size of 0 must leave here, since the subtraction below would wrap around.
        if (!lParam || wParam == 0)
            return 0;
        auto* buffer = reinterpret_cast<char*>(lParam);
        // wParam counts the closing zero: for the text Hello and a size of 4, n is 3 and the
        // buffer gets Hel.
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        bool overlapped = !(w->style & (WS_CHILD | WS_POPUP));
        if (pos && !(pos->flags & SWP_NOSIZE) && ((w->style & WS_THICKFRAME) || overlapped) &&
            !(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
            MINMAXINFO info{};
            SIZE screen = Screen::size();
            info.ptMaxSize = {screen.cx, screen.cy};
            info.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
            info.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
            send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
            // std::clamp needs a lower bound not above the upper one, so when the minimum is
            // larger the maximum wins: a minimum of 200 and a maximum of 150 give a width of 150.
            pos->cx = std::clamp<int>(pos->cx, std::min(info.ptMinTrackSize.x, info.ptMaxTrackSize.x),
                                      info.ptMaxTrackSize.x);
            pos->cy = std::clamp<int>(pos->cy, std::min(info.ptMinTrackSize.y, info.ptMaxTrackSize.y),
                                      info.ptMaxTrackSize.y);
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        // A window that handles WM_WINDOWPOSCHANGED without passing it on gets neither WM_MOVE nor
        // WM_SIZE from here. The position and size sent are those of the client area.
        if (!(pos->flags & SWP_NOCLIENTMOVE))
            send(hwnd, WM_MOVE, 0,
                 MAKELPARAM(static_cast<WORD>(w->client.left), static_cast<WORD>(w->client.top)));
        if (!(pos->flags & SWP_NOCLIENTSIZE)) {
            WPARAM kind = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                          : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                     : SIZE_RESTORED;
            send(hwnd, WM_SIZE, kind,
                 MAKELPARAM(static_cast<WORD>(rectWidth(w->client)),
                            static_cast<WORD>(rectHeight(w->client))));
        }
        return 0;
    }
    case WM_SETCURSOR: {
        if (child && w->parent && send(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // The hit code is signed: HTERROR is -2 and arrives as 0xFFFE, so without the SHORT cast
        // it would read as 65534 and miss the test below.
        LRESULT hit = static_cast<SHORT>(LOWORD(lParam));
        if (hit == HTCLIENT) {
            if (!w->windowClass->cursor)
                return FALSE;
            SetCursor(w->windowClass->cursor);
            return TRUE;
        }
        if (hit == HTERROR)
            return FALSE;
        SetCursor(sizeCursor(hit));
        return TRUE;
    }
    case WM_MOUSEACTIVATE:
        if (child && w->parent) {
            LRESULT answer = send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (answer)
                return answer;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // The high word is nonzero for a minimized window, which does not get the focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(hwnd);
        return 0;
    case WM_SETREDRAW:
        w->redrawOff = wParam == 0;
        return 0;
    case WM_SYSCOMMAND: return systemCommand(hwnd, wParam, lParam);
    case WM_NCLBUTTONDOWN:
        switch (wParam) {
        case HTCLOSE: send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam); break;
        case HTMINBUTTON: send(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam); break;
        case HTMAXBUTTON:
            send(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
            break;
        case HTMENU: send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lParam); break;
        case HTCAPTION: send(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam); break;
        case HTVSCROLL:
        case HTHSCROLL:
            trackScrollBar(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ,
                           {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            break;
        default:
            // HTLEFT to HTBOTTOMRIGHT run from 10 to 17 in the order of the WMSZ_ edges 1 to 8, so
            // HTBOTTOMRIGHT gives SC_SIZE + (17 - 10 + 1) = SC_SIZE + 8.
            if (wParam >= static_cast<WPARAM>(HTLEFT) && wParam <= static_cast<WPARAM>(HTBOTTOMRIGHT))
                send(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
            break;
        }
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
            send(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is down. The command goes to the top-level window, even when a
        // child has the focus.
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            send(topLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCHAR:
        // The letter travels on in lParam, from where systemCommand hands it to the menu bar;
        // without a menu nothing happens.
        if (HWND top = topLevelOf(hwnd); GetMenu(top))
            send(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    case WM_RBUTTONUP: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), pointToLParam(pt.x, pt.y));
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_HELP:
        // An unhandled message climbs from parent to parent until a procedure handles it or a
        // window that is no child returns 0. wParam is passed unchanged, so for WM_CONTEXTMENU it
        // still names the window clicked.
        if (child && w->parent)
            return send(w->parent, message, wParam, lParam);
        return 0;
    case WM_CANCELMODE:
        // Losing the capture also ends a move or size in trackMoveSize, whose loop watches it.
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        auto hdc = reinterpret_cast<HDC>(wParam);
        // Edits and list boxes get the window colour and the rest the button face; the brush
        // returned matches the background set for the text.
        bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wParam ? w->windowClass->icon
                                                             : w->windowClass->smallIcon);
    case WM_QUERYENDSESSION: return TRUE;
    default: return 0;
    }
}

}  // namespace platform::gui
