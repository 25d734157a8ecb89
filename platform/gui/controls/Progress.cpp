// The progress bar.

#include <algorithm>

#include "platform/gui/internal/ControlSupport.h"
#include "platform/gui/controls/Progress.h"

namespace platform::gui {

namespace {

class Progress : public Control {
public:
    Progress(HWND hwnd, const CREATESTRUCTA&) : Control(hwnd) {}

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case PBM_SETRANGE: {
            LRESULT old = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
            setRange(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
            return old;
        }
        case PBM_SETRANGE32: {
            LRESULT old = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
            setRange(static_cast<int>(wParam), static_cast<int>(lParam));
            return old;
        }
        case PBM_GETRANGE:
            if (lParam)
                *reinterpret_cast<PBRANGE*>(lParam) = {low_, high_};
            return wParam ? low_ : high_;
        case PBM_SETPOS: return setPos(static_cast<int>(wParam));
        case PBM_DELTAPOS: return setPos(pos_ + static_cast<int>(wParam));
        case PBM_GETPOS: return pos_;
        case PBM_SETSTEP: {
            int old = step_;
            step_ = static_cast<int>(wParam);
            return old;
        }
        case PBM_STEPIT: {
            // Stepping past the end starts again from the other end.
            int next = pos_ + step_;
            if (next > high_)
                next = low_ + (next - high_);
            else if (next < low_)
                next = high_ - (low_ - next);
            return setPos(next);
        }
        case PBM_SETBARCOLOR: return swapColor(bar_, static_cast<COLORREF>(lParam));
        case PBM_SETBKCOLOR: return swapColor(background_, static_cast<COLORREF>(lParam));
        default: break;
        }
        return byDefault();
    }

private:
    void setRange(int low, int high)
    {
        low_ = low;
        high_ = high == low ? low + 1 : high;
        pos_ = std::clamp(pos_, std::min(low_, high_), std::max(low_, high_));
        InvalidateRect(hwnd(), nullptr, FALSE);
    }

    int setPos(int pos)
    {
        int old = pos_;
        pos_ = std::clamp(pos, std::min(low_, high_), std::max(low_, high_));
        if (pos_ != old)
            InvalidateRect(hwnd(), nullptr, FALSE);
        return old;
    }

    LRESULT swapColor(COLORREF& field, COLORREF color)
    {
        COLORREF old = field;
        field = color;
        InvalidateRect(hwnd(), nullptr, FALSE);
        return static_cast<LRESULT>(old);
    }

    void onPaint(HDC hdc, const PAINTSTRUCT&) override
    {
        RECT r;
        GetClientRect(hwnd(), &r);
        DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        HBRUSH back = background_ == CLR_DEFAULT ? GetSysColorBrush(COLOR_BTNFACE)
                                                 : CreateSolidBrush(background_);
        FillRect(hdc, &r, back);
        if (background_ != CLR_DEFAULT)
            DeleteObject(back);
        InflateRect(&r, -1, -1);
        bool vertical = GetWindowLongA(hwnd(), GWL_STYLE) & PBS_VERTICAL;
        long long span = static_cast<long long>(high_) - low_;
        long long done = static_cast<long long>(pos_) - low_;
        int length = vertical ? rectHeight(r) : rectWidth(r);
        int filled = span ? static_cast<int>(done * length / span) : 0;
        HBRUSH bar =
            bar_ == CLR_DEFAULT ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(bar_);
        if (GetWindowLongA(hwnd(), GWL_STYLE) & PBS_SMOOTH) {
            RECT part = r;
            if (vertical)
                part.top = r.bottom - filled;
            else
                part.right = r.left + filled;
            FillRect(hdc, &part, bar);
        } else {
            // Blocks two thirds of the bar's thickness wide, two pixels apart.
            int thickness = vertical ? rectWidth(r) : rectHeight(r);
            int block = std::max(2, thickness * 2 / 3);
            for (int at = 0; at < filled; at += block + 2) {
                RECT part = r;
                int end = std::min(at + block, length);
                if (vertical) {
                    part.bottom = r.bottom - at;
                    part.top = r.bottom - end;
                } else {
                    part.left = r.left + at;
                    part.right = r.left + end;
                }
                FillRect(hdc, &part, bar);
            }
        }
        if (bar_ != CLR_DEFAULT)
            DeleteObject(bar);
    }

    int low_ = 0;
    int high_ = 100;
    int pos_ = 0;
    int step_ = 10;
    COLORREF bar_ = CLR_DEFAULT;
    COLORREF background_ = CLR_DEFAULT;
};

}  // namespace

void registerProgressClass()
{
    registerControlClass<Progress>(PROGRESS_CLASSA, 0, IDC_ARROW, COLOR_BTNFACE);
}

}  // namespace platform::gui
