// The status bar.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/internal/ControlSupport.h"
#include "platform/gui/controls/StatusBar.h"

namespace platform::gui {

namespace {

constexpr int kVerticalBorder = 2;
constexpr int kGap = 2;
constexpr int kTextInset = 3;
constexpr size_t kMaxParts = 256;

class StatusBar : public Control {
public:
    StatusBar(HWND hwnd, const CREATESTRUCTA& create) : Control(hwnd, DEFAULT_GUI_FONT)
    {
        if (create.lpszName)
            parts_[0].text = create.lpszName;
    }

    void onFontChanged() override { place(); }

    LRESULT onSetText(const char* text) override
    {
        setText(0, text ? text : "");
        byDefault();
        return TRUE;
    }

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CREATE:
        case WM_SIZE:
            if (!placing_)
                place();
            return 0;
        case SB_SETTEXTA:
            return setText(static_cast<UINT>(wParam),
                           lParam ? reinterpret_cast<const char*>(lParam) : "");
        case SB_GETTEXTA:
        case SB_GETTEXTLENGTHA: {
            const Part* part = partAt(LOWORD(wParam));
            if (!part)
                return 0;
            if (message == SB_GETTEXTA && lParam) {
                auto* out = reinterpret_cast<char*>(lParam);
                part->text.copy(out, part->text.size());
                out[part->text.size()] = '\0';
            }
            return MAKELONG(static_cast<WORD>(part->text.size()), static_cast<WORD>(part->type));
        }
        case SB_SETPARTS: {
            auto* rights = reinterpret_cast<const int*>(lParam);
            if (!rights || wParam == 0 || wParam > kMaxParts)
                return FALSE;
            parts_.resize(wParam);
            for (size_t i = 0; i < wParam; ++i)
                parts_[i].right = rights[i];
            InvalidateRect(hwnd(), nullptr, TRUE);
            return TRUE;
        }
        case SB_GETPARTS: {
            auto* rights = reinterpret_cast<int*>(lParam);
            if (rights)
                for (size_t i = 0; i < std::min<size_t>(wParam, parts_.size()); ++i)
                    rights[i] = parts_[i].right;
            return static_cast<LRESULT>(parts_.size());
        }
        case SB_GETBORDERS: {
            auto* borders = reinterpret_cast<int*>(lParam);
            if (!borders)
                return FALSE;
            borders[0] = 0;
            borders[1] = kVerticalBorder;
            borders[2] = kGap;
            return TRUE;
        }
        case SB_SETMINHEIGHT: minHeight_ = static_cast<int>(wParam); return 0;
        case SB_SIMPLE:
            simple_ = wParam != 0;
            InvalidateRect(hwnd(), nullptr, TRUE);
            return 0;
        case SB_ISSIMPLE: return simple_;
        case SB_GETRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r || (!simple_ && wParam >= parts_.size()))
                return FALSE;
            *r = simple_ ? simpleRect() : partRect(wParam);
            return TRUE;
        }
        case SB_SETBKCOLOR: {
            COLORREF old = background_;
            background_ = static_cast<COLORREF>(lParam);
            InvalidateRect(hwnd(), nullptr, TRUE);
            return static_cast<LRESULT>(old);
        }
        default: break;
        }
        return byDefault();
    }

private:
    struct Part {
        int right = -1;
        std::string text;
        UINT type = 0;
    };

    const Part* partAt(UINT index) const
    {
        if (index == SB_SIMPLEID)
            return &simpleText_;
        return index < parts_.size() ? &parts_[index] : nullptr;
    }

    BOOL setText(UINT wParam, const char* text)
    {
        UINT index = LOBYTE(wParam);
        Part* part = index == SB_SIMPLEID    ? &simpleText_
                     : index < parts_.size() ? &parts_[index]
                                             : nullptr;
        if (!part)
            return FALSE;
        part->text = text;
        part->type = wParam & 0xFF00;
        RECT r = index == SB_SIMPLEID ? simpleRect() : partRect(index);
        InvalidateRect(hwnd(), &r, TRUE);
        return TRUE;
    }

    int height() const
    {
        return std::max(minHeight_, fontHeight(font()) + 2 * kVerticalBorder + 4);
    }

    // Spans the parent's client width at its bottom (or top), unless the styles keep it put.
    void place()
    {
        HWND parent = GetParent(hwnd());
        if (!parent)
            return;
        DWORD s = style();
        RECT own, client;
        GetWindowRect(hwnd(), &own);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&own), 2);
        GetClientRect(parent, &client);
        int h = (s & CCS_NORESIZE) ? rectHeight(own) : height();
        int w = (s & CCS_NORESIZE) ? rectWidth(own) : rectWidth(client);
        int x = own.left;
        int y = own.top;
        if (!(s & CCS_NOPARENTALIGN)) {
            x = 0;
            if (!(s & CCS_NOMOVEY) || (s & 3) == CCS_BOTTOM)
                y = (s & 3) == CCS_TOP ? 0 : client.bottom - h;
        }
        placing_ = true;
        SetWindowPos(hwnd(), nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        placing_ = false;
    }

    RECT simpleRect() const
    {
        RECT r;
        GetClientRect(hwnd(), &r);
        r.top += kVerticalBorder;
        return r;
    }

    RECT partRect(size_t index) const
    {
        RECT client;
        GetClientRect(hwnd(), &client);
        int left = index == 0 ? 0 : parts_[index - 1].right + kGap;
        int right = parts_[index].right < 0 ? client.right : parts_[index].right;
        if ((style() & SBARS_SIZEGRIP) &&
            (parts_[index].right < 0 || right > client.right - gripSize()))
            right = std::max(left, static_cast<int>(client.right - gripSize()));
        return {left, client.top + kVerticalBorder, std::max(left, right), client.bottom};
    }

    int gripSize() const { return GetSystemMetrics(SM_CXVSCROLL); }

    void onPaint(HDC hdc, const PAINTSTRUCT&) override
    {
        // The bar's own children (a progress bar in a pane) stay as they are.
        for (HWND c = GetWindow(hwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (!IsWindowVisible(c))
                continue;
            RECT r;
            GetWindowRect(c, &r);
            MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
            ExcludeClipRect(hdc, r.left, r.top, r.right, r.bottom);
        }
        RECT client;
        GetClientRect(hwnd(), &client);
        if (background_ == CLR_DEFAULT) {
            fillSysColor(hdc, client, COLOR_BTNFACE);
        } else {
            HBRUSH brush = CreateSolidBrush(background_);
            FillRect(hdc, &client, brush);
            DeleteObject(brush);
        }
        FontScope selected(hdc, font());
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        if (simple_) {
            paintPart(hdc, simpleRect(), simpleText_);
        } else {
            for (size_t i = 0; i < parts_.size(); ++i)
                paintPart(hdc, partRect(i), parts_[i]);
        }
        if (style() & SBARS_SIZEGRIP) {
            RECT grip{client.right - gripSize(), client.bottom - gripSize(), client.right,
                      client.bottom};
            DrawFrameControl(hdc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        }
    }

    void paintPart(HDC hdc, RECT r, const Part& part)
    {
        if (IsRectEmpty(&r))
            return;
        if (!(part.type & SBT_NOBORDERS))
            DrawEdge(hdc, &r, (part.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER,
                     BF_RECT | BF_ADJUST);
        InflateRect(&r, -kTextInset, 0);
        // Up to the first tab: left; then centred; after a second tab: right-aligned.
        std::vector<std::string> pieces{""};
        for (char c : part.text) {
            if (c == '\t' && !(part.type & SBT_NOTABPARSING) && pieces.size() < 3)
                pieces.emplace_back();
            else
                pieces.back() += c;
        }
        const UINT aligns[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
        for (size_t i = 0; i < pieces.size(); ++i)
            DrawTextA(hdc, pieces[i].c_str(), -1, &r,
                      aligns[i] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }

    std::vector<Part> parts_{Part{}};
    Part simpleText_;
    bool simple_ = false;
    bool placing_ = false;
    int minHeight_ = 0;
    COLORREF background_ = CLR_DEFAULT;
};

}  // namespace

void registerStatusBarClass()
{
    registerControlClass<StatusBar>(STATUSCLASSNAMEA, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                    IDC_ARROW, COLOR_BTNFACE);
}

}  // namespace platform::gui

HWND CreateStatusWindowA(LONG style, const char* text, HWND parent, UINT id)
{
    InitCommonControls();
    return CreateWindowExA(0, STATUSCLASSNAMEA, text, static_cast<DWORD>(style), 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr,
                           nullptr);
}
