// The "ScrollBar" class: a scroll bar as a control of its own (SBS_HORZ or SBS_VERT). Its range,
// page and position are set with the SBM_ messages or SetScrollInfo(SB_CTL); the mouse on it
// sends WM_HSCROLL or WM_VSCROLL to the parent with the control in lParam, and the parent moves
// the position, as with the standard scroll bars.

#include "platform/gui/ScrollBar.h"
#include "platform/gui/internal/Control.h"
#include "platform/gui/internal/WindowManager.h"

namespace platform::gui {

namespace {

class ScrollBarControl : public Control {
public:
    ScrollBarControl(HWND hwnd, const CREATESTRUCTA&) : Control(hwnd) {}

    void onPaint(HDC hdc, const PAINTSTRUCT&) override
    {
        if (auto w = findWindow(hwnd()))
            paintScrollBar(hdc, w->scroll[vertical() ? SB_VERT : SB_HORZ], client(), vertical());
    }

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(hwnd(), &screen);
            trackScrollBar(hwnd(), SB_CTL, screen);
            return 0;
        }
        case WM_KEYDOWN: {
            WORD code = 0xFFFF;
            switch (wParam) {
            case VK_UP:
            case VK_LEFT: code = SB_LINEUP; break;
            case VK_DOWN:
            case VK_RIGHT: code = SB_LINEDOWN; break;
            case VK_PRIOR: code = SB_PAGEUP; break;
            case VK_NEXT: code = SB_PAGEDOWN; break;
            case VK_HOME: code = SB_TOP; break;
            case VK_END: code = SB_BOTTOM; break;
            default: return 0;
            }
            UINT scroll = vertical() ? WM_VSCROLL : WM_HSCROLL;
            SendMessageA(parent(), scroll, code, reinterpret_cast<LPARAM>(hwnd()));
            SendMessageA(parent(), scroll, SB_ENDSCROLL, reinterpret_cast<LPARAM>(hwnd()));
            return 0;
        }
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case SBM_SETSCROLLINFO:
            return SetScrollInfo(hwnd(), SB_CTL, reinterpret_cast<const SCROLLINFO*>(lParam),
                                 static_cast<BOOL>(wParam));
        case SBM_GETSCROLLINFO:
            return GetScrollInfo(hwnd(), SB_CTL, reinterpret_cast<SCROLLINFO*>(lParam));
        case SBM_SETPOS: return SetScrollPos(hwnd(), SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
        case SBM_GETPOS: return GetScrollPos(hwnd(), SB_CTL);
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            int old = GetScrollPos(hwnd(), SB_CTL);
            SetScrollRange(hwnd(), SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam),
                           message == SBM_SETRANGEREDRAW);
            return old;
        }
        case SBM_GETRANGE:
            GetScrollRange(hwnd(), SB_CTL, reinterpret_cast<int*>(wParam), reinterpret_cast<int*>(lParam));
            return 0;
        default: break;
        }
        return byDefault();
    }

private:
    bool vertical() const { return style() & SBS_VERT; }
};

}  // namespace

void registerScrollBarClass()
{
    registerControlClass<ScrollBarControl>(WC_SCROLLBARA, CS_DBLCLKS);
}

}  // namespace platform::gui
