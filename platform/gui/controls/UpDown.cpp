// The up-down control.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/Input.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/internal/ControlSupport.h"
#include "platform/gui/controls/UpDown.h"
#include "platform/os/Clock.h"

namespace platform::gui {

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeat = 500;
constexpr UINT kRepeat = 100;
constexpr char kBuddyProcProp[] = "KezUpDownBuddyProc";
constexpr char kBuddyOwnerProp[] = "KezUpDownOwner";

std::string formatNumber(int value, int base, bool thousands)
{
    if (base == 16) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(value) & 0xFFFFu);
        return buffer;
    }
    std::string digits = std::to_string(std::abs(static_cast<long long>(value)));
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (thousands && i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// The number a buddy shows, separators allowed; nothing for other text.
std::optional<int> parseNumber(std::string text, int base)
{
    std::erase(text, ',');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::nullopt;
    text = text.substr(start);
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, base == 16 ? 16 : 10);
    if (*end || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

LRESULT buddyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class UpDown : public Control {
public:
    UpDown(HWND hwnd, const CREATESTRUCTA&) : Control(hwnd) {}

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CREATE:
            if (style() & UDS_AUTOBUDDY)
                setBuddy(GetWindow(hwnd(), GW_HWNDPREV));
            return 0;
        case WM_DESTROY: setBuddy(nullptr); break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: press(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd())
                ReleaseCapture();  // WM_CAPTURECHANGED ends the press
            return 0;
        case WM_CAPTURECHANGED: release(); return 0;
        case WM_TIMER:
            if (wParam == kRepeatTimer)
                repeat();
            return 0;
        case WM_KEYDOWN:
            if (key(static_cast<UINT>(wParam)))
                return 0;
            break;
        case UDM_SETRANGE:
            setRange(static_cast<SHORT>(HIWORD(lParam)), static_cast<SHORT>(LOWORD(lParam)));
            return 0;
        case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(upper_), static_cast<WORD>(lower_));
        case UDM_SETRANGE32: setRange(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
        case UDM_GETRANGE32:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = lower_;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = upper_;
            return 0;
        case UDM_SETPOS: return setPos(static_cast<SHORT>(LOWORD(lParam)));
        case UDM_SETPOS32: return setPos(static_cast<int>(lParam));
        case UDM_GETPOS: {
            bool valid = readBuddy();
            return MAKELONG(static_cast<WORD>(pos_), valid ? 0 : 1);
        }
        case UDM_GETPOS32: {
            bool valid = readBuddy();
            if (lParam)
                *reinterpret_cast<BOOL*>(lParam) = valid ? FALSE : TRUE;
            return pos_;
        }
        case UDM_SETBUDDY: {
            HWND old = buddy_;
            setBuddy(reinterpret_cast<HWND>(wParam));
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(buddy_);
        case UDM_SETACCEL: {
            if (!wParam || !lParam)
                return FALSE;
            auto* table = reinterpret_cast<const UDACCEL*>(lParam);
            accel_.assign(table, table + wParam);
            return TRUE;
        }
        case UDM_GETACCEL: {
            auto* count = reinterpret_cast<UINT*>(wParam);
            auto* table = reinterpret_cast<UDACCEL*>(lParam);
            if (count && table)
                for (size_t i = 0; i < std::min<size_t>(*count, accel_.size()); ++i)
                    table[i] = accel_[i];
            return static_cast<LRESULT>(accel_.size());
        }
        case UDM_SETBASE: {
            if (wParam != 10 && wParam != 16)
                return 0;
            int old = base_;
            base_ = static_cast<int>(wParam);
            writeBuddy();
            return old;
        }
        case UDM_GETBASE: return base_;
        default: break;
        }
        return byDefault();
    }

    // A key in the buddy (UDS_ARROWKEYS); true when it stepped.
    bool key(UINT vk)
    {
        bool vertical = !(style() & UDS_HORZ);
        if ((vertical && vk == VK_UP) || (!vertical && vk == VK_RIGHT))
            step(+1, 1);
        else if ((vertical && vk == VK_DOWN) || (!vertical && vk == VK_LEFT))
            step(-1, 1);
        else
            return false;
        return true;
    }

private:
    int low() const { return std::min(lower_, upper_); }
    int high() const { return std::max(lower_, upper_); }

    void setRange(int lower, int upper)
    {
        lower_ = lower;
        upper_ = upper;
        pos_ = std::clamp(pos_, low(), high());
    }

    int setPos(int pos)
    {
        int old = pos_;
        pos_ = std::clamp(pos, low(), high());
        writeBuddy();
        return old;
    }

    void setBuddy(HWND buddy)
    {
        if (buddy_ && IsWindow(buddy_) && GetPropA(buddy_, kBuddyProcProp)) {
            SetWindowLongPtrA(buddy_, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR>(GetPropA(buddy_, kBuddyProcProp)));
            RemovePropA(buddy_, kBuddyProcProp);
            RemovePropA(buddy_, kBuddyOwnerProp);
        }
        buddy_ = IsWindow(buddy) ? buddy : nullptr;
        if (!buddy_)
            return;
        if (style() & UDS_ARROWKEYS) {
            SetPropA(buddy_, kBuddyOwnerProp, hwnd());
            SetPropA(buddy_, kBuddyProcProp,
                     reinterpret_cast<HANDLE>(GetWindowLongPtrA(buddy_, GWLP_WNDPROC)));
            SetWindowLongPtrA(buddy_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&buddyProc));
        }
        if (style() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))
            alignToBuddy();
    }

    // Places the control at the buddy's right (or left) edge; the buddy gives up the width.
    void alignToBuddy()
    {
        RECT b;
        GetWindowRect(buddy_, &b);
        POINT corners[2] = {{b.left, b.top}, {b.right, b.bottom}};
        MapWindowPoints(nullptr, GetParent(hwnd()), corners, 2);
        RECT own;
        GetWindowRect(hwnd(), &own);
        int width = rectWidth(own) > 0 ? rectWidth(own) : GetSystemMetrics(SM_CXVSCROLL);
        int height = corners[1].y - corners[0].y;
        int buddyWidth = std::max<int>(0, corners[1].x - corners[0].x - width);
        if (style() & UDS_ALIGNRIGHT) {
            MoveWindow(buddy_, corners[0].x, corners[0].y, buddyWidth, height, TRUE);
            MoveWindow(hwnd(), corners[0].x + buddyWidth, corners[0].y, width, height, TRUE);
        } else {
            MoveWindow(buddy_, corners[0].x + width, corners[0].y, buddyWidth, height, TRUE);
            MoveWindow(hwnd(), corners[0].x, corners[0].y, width, height, TRUE);
        }
    }

    bool buddyInt() const { return buddy_ && (style() & UDS_SETBUDDYINT); }

    // Takes the position from the buddy's text; false when the text is not a number in range.
    bool readBuddy()
    {
        if (!buddyInt())
            return true;
        auto value = parseNumber(windowText(buddy_), base_);
        if (!value || *value < low() || *value > high())
            return false;
        pos_ = *value;
        return true;
    }

    void writeBuddy()
    {
        if (buddyInt())
            SetWindowTextA(buddy_, formatNumber(pos_, base_, !(style() & UDS_NOTHOUSANDS)).c_str());
    }

    // One step towards the upper value (+1) or the lower (-1).
    void step(int direction, int increment)
    {
        readBuddy();
        NMUPDOWN change{};
        change.iPos = pos_;
        change.iDelta = increment * direction * (upper_ < lower_ ? -1 : 1);
        if (!notify(UDN_DELTAPOS, change.hdr)) {
            int next = pos_ + change.iDelta;
            if (next > high())
                next = (style() & UDS_WRAP) && pos_ == high() ? low() : high();
            else if (next < low())
                next = (style() & UDS_WRAP) && pos_ == low() ? high() : low();
            if (next != pos_) {
                pos_ = next;
                writeBuddy();
            }
        }
        scrollMessage(SB_THUMBPOSITION);
    }

    void scrollMessage(WORD code)
    {
        SendMessageA(GetParent(hwnd()), (style() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(code, static_cast<WORD>(pos_)), reinterpret_cast<LPARAM>(hwnd()));
    }

    // +1 for the arrow towards the upper value (top, or right with UDS_HORZ), -1 for the other.
    int arrowAt(POINT p) const
    {
        RECT r;
        GetClientRect(hwnd(), &r);
        if (style() & UDS_HORZ)
            return p.x >= r.right / 2 ? +1 : -1;
        return p.y < r.bottom / 2 ? +1 : -1;
    }

    void press(POINT p)
    {
        if (pressed_)
            return;
        if (buddy_)
            SetFocus(buddy_);
        pressed_ = arrowAt(p);
        pressStart_ = Clock::ticks();
        SetCapture(hwnd());
        InvalidateRect(hwnd(), nullptr, FALSE);
        step(pressed_, accel_.empty() ? 1 : static_cast<int>(accel_[0].nInc));
        SetTimer(hwnd(), kRepeatTimer, kFirstRepeat, nullptr);
    }

    void repeat()
    {
        if (!pressed_)
            return;
        SetTimer(hwnd(), kRepeatTimer, kRepeat, nullptr);
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(hwnd(), &cursor);
        RECT r;
        GetClientRect(hwnd(), &r);
        if (!PtInRect(&r, cursor) || arrowAt(cursor) != pressed_)
            return;
        auto seconds = static_cast<UINT>((Clock::ticks() - pressStart_) / 1000);
        int increment = 1;
        for (const UDACCEL& a : accel_)
            if (seconds >= a.nSec)
                increment = static_cast<int>(a.nInc);
        step(pressed_, increment);
    }

    void release()
    {
        if (!pressed_)
            return;
        pressed_ = 0;
        KillTimer(hwnd(), kRepeatTimer);
        InvalidateRect(hwnd(), nullptr, FALSE);
        scrollMessage(SB_ENDSCROLL);
    }

    void onPaint(HDC hdc, const PAINTSTRUCT&) override
    {
        RECT r;
        GetClientRect(hwnd(), &r);
        RECT first = r;
        RECT second = r;
        bool horizontal = style() & UDS_HORZ;
        if (horizontal) {
            first.right = second.left = r.right / 2;
        } else {
            first.bottom = second.top = r.bottom / 2;
        }
        UINT inactive = IsWindowEnabled(hwnd()) ? 0 : DFCS_INACTIVE;
        // `first` is the up (or left) arrow; up moves towards the upper value, left away from it.
        UINT firstState = (horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | inactive |
                          (pressed_ == (horizontal ? -1 : +1) ? DFCS_PUSHED : 0);
        UINT secondState = (horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | inactive |
                           (pressed_ == (horizontal ? +1 : -1) ? DFCS_PUSHED : 0);
        DrawFrameControl(hdc, &first, DFC_SCROLL, firstState);
        DrawFrameControl(hdc, &second, DFC_SCROLL, secondState);
    }

    HWND buddy_ = nullptr;
    int lower_ = 100;
    int upper_ = 0;
    int pos_ = 0;
    int base_ = 10;
    std::vector<UDACCEL> accel_{{0, 1}, {2, 5}, {5, 20}};
    int pressed_ = 0;
    std::uint64_t pressStart_ = 0;
};

LRESULT buddyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto old = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kBuddyProcProp));
    auto owner = static_cast<HWND>(GetPropA(hwnd, kBuddyOwnerProp));
    if (message == WM_KEYDOWN && owner && IsWindow(owner)) {
        auto* upDown = dynamic_cast<UpDown*>(controlOf(owner));
        if (upDown && IsWindowEnabled(owner) && upDown->key(static_cast<UINT>(wParam)))
            return 0;
    }
    if (message == WM_GETDLGCODE && old)
        return CallWindowProcA(old, hwnd, message, wParam, lParam) | DLGC_WANTARROWS;
    return old ? CallWindowProcA(old, hwnd, message, wParam, lParam)
               : DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void registerUpDownClass()
{
    registerControlClass<UpDown>(UPDOWN_CLASSA, CS_DBLCLKS, IDC_ARROW, COLOR_BTNFACE);
}

}  // namespace platform::gui

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id,
                         HINSTANCE instance, HWND buddy, int upper, int lower, int pos)
{
    InitCommonControls();
    HWND hwnd =
        CreateWindowExA(0, UPDOWN_CLASSA, nullptr, style, x, y, cx, cy, parent,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), instance, nullptr);
    if (!hwnd)
        return nullptr;
    SendMessageA(hwnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SendMessageA(hwnd, UDM_SETRANGE, 0,
                 MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower)));
    SendMessageA(hwnd, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(pos), 0));
    return hwnd;
}
