// The tab control.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/Input.h"
#include "platform/gui/internal/ControlSupport.h"
#include "platform/gui/controls/TabControl.h"

namespace platform::gui {

namespace {

// The selected tab stands this much taller and wider than the others.
constexpr int kRaise = 2;
// Between the frame and the display area.
constexpr int kMargin = 4;

class TabControl : public Control {
public:
    TabControl(HWND hwnd, const CREATESTRUCTA&) : Control(hwnd, DEFAULT_GUI_FONT) {}

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: invalidateTabs(); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: click(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
        case WM_KEYDOWN: key(static_cast<UINT>(wParam)); return 0;
        case TCM_GETITEMCOUNT: return static_cast<LRESULT>(items_.size());
        case TCM_INSERTITEMA:
            return insert(static_cast<int>(wParam), reinterpret_cast<const TCITEMA*>(lParam));
        case TCM_SETITEMA:
            return setItem(static_cast<int>(wParam), reinterpret_cast<const TCITEMA*>(lParam));
        case TCM_GETITEMA:
            return getItem(static_cast<int>(wParam), reinterpret_cast<TCITEMA*>(lParam));
        case TCM_DELETEITEM: return remove(static_cast<int>(wParam));
        case TCM_DELETEALLITEMS:
            items_.clear();
            selected_ = -1;
            InvalidateRect(hwnd(), nullptr, TRUE);
            return TRUE;
        case TCM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!valid(static_cast<int>(wParam)) || !r)
                return FALSE;
            *r = tabRect(static_cast<int>(wParam));
            return TRUE;
        }
        case TCM_GETCURSEL:
        case TCM_GETCURFOCUS: return selected_;
        case TCM_SETCURSEL: {
            int index = static_cast<int>(wParam);
            if (!valid(index))
                return -1;
            int old = selected_;
            select(index);
            return old;
        }
        case TCM_HITTEST: {
            auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
            if (!info)
                return -1;
            int index = tabAt(info->pt);
            info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
            return index;
        }
        case TCM_ADJUSTRECT: adjust(wParam != 0, reinterpret_cast<RECT*>(lParam)); return 0;
        case TCM_SETITEMSIZE: {
            LRESULT old = MAKELONG(static_cast<WORD>(fixedWidth_), static_cast<WORD>(rowHeight()));
            fixedWidth_ = LOWORD(lParam);
            fixedHeight_ = HIWORD(lParam);
            InvalidateRect(hwnd(), nullptr, TRUE);
            return old;
        }
        case TCM_SETPADDING:
            padding_ = {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            InvalidateRect(hwnd(), nullptr, TRUE);
            return 0;
        case TCM_GETROWCOUNT: return 1;
        default: break;
        }
        return byDefault();
    }

private:
    struct Item {
        std::string text;
        LPARAM param = 0;
        int image = -1;
    };

    bool valid(int index) const { return index >= 0 && index < static_cast<int>(items_.size()); }

    int insert(int index, const TCITEMA* item)
    {
        if (!item || index < 0)
            return -1;
        index = std::min(index, static_cast<int>(items_.size()));
        items_.insert(items_.begin() + index, Item{});
        setItem(index, item);
        if (selected_ >= index)
            ++selected_;
        else if (selected_ < 0 && items_.size() == 1)
            selected_ = 0;
        InvalidateRect(hwnd(), nullptr, TRUE);
        return index;
    }

    BOOL setItem(int index, const TCITEMA* item)
    {
        if (!valid(index) || !item)
            return FALSE;
        Item& it = items_[static_cast<size_t>(index)];
        if ((item->mask & TCIF_TEXT) && item->pszText)
            it.text = item->pszText;
        if (item->mask & TCIF_PARAM)
            it.param = item->lParam;
        if (item->mask & TCIF_IMAGE)
            it.image = item->iImage;
        invalidateTabs();
        return TRUE;
    }

    BOOL getItem(int index, TCITEMA* item) const
    {
        if (!valid(index) || !item)
            return FALSE;
        const Item& it = items_[static_cast<size_t>(index)];
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            size_t n = std::min(it.text.size(), static_cast<size_t>(item->cchTextMax - 1));
            it.text.copy(item->pszText, n);
            item->pszText[n] = '\0';
        }
        if (item->mask & TCIF_PARAM)
            item->lParam = it.param;
        if (item->mask & TCIF_IMAGE)
            item->iImage = it.image;
        return TRUE;
    }

    BOOL remove(int index)
    {
        if (!valid(index))
            return FALSE;
        items_.erase(items_.begin() + index);
        if (selected_ == index)
            selected_ = -1;
        else if (selected_ > index)
            --selected_;
        InvalidateRect(hwnd(), nullptr, TRUE);
        return TRUE;
    }

    void select(int index)
    {
        if (index == selected_)
            return;
        selected_ = index;
        invalidateTabs();
    }

    // Asks the parent, then selects and tells it; false when the parent refused.
    bool change(int index)
    {
        if (!valid(index) || index == selected_)
            return false;
        if (notifyCode(TCN_SELCHANGING))
            return false;
        select(index);
        notifyCode(TCN_SELCHANGE);
        return true;
    }

    void click(POINT p)
    {
        int index = tabAt(p);
        DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd(), GWL_STYLE));
        if (index >= 0 && (style & TCS_FOCUSONBUTTONDOWN) && !(style & TCS_FOCUSNEVER))
            SetFocus(hwnd());
        if (index >= 0)
            change(index);
    }

    void key(UINT vk)
    {
        NMTCKEYDOWN down{};
        down.wVKey = static_cast<WORD>(vk);
        notify(TCN_KEYDOWN, down.hdr);
        if (items_.empty())
            return;
        if (vk == VK_LEFT && selected_ > 0)
            change(selected_ - 1);
        else if (vk == VK_RIGHT && selected_ + 1 < static_cast<int>(items_.size()))
            change(selected_ + 1);
    }

    int rowHeight() const
    {
        if (fixedHeight_)
            return fixedHeight_;
        return fontHeight(font()) + 2 * padding_.cy + 2;
    }

    int tabWidth(const Item& item) const
    {
        if (fixedWidth_ && (GetWindowLongA(hwnd(), GWL_STYLE) & TCS_FIXEDWIDTH))
            return fixedWidth_;
        std::string shown = item.text;
        std::erase(shown, '&');
        return textWidth(font(), shown) + 2 * padding_.cx;
    }

    // The tab's rectangle as it stands when not selected.
    RECT tabRect(int index) const
    {
        int x = kRaise;
        for (int i = 0; i < index; ++i)
            x += tabWidth(items_[static_cast<size_t>(i)]);
        int width = tabWidth(items_[static_cast<size_t>(index)]);
        return {x, kRaise, x + width, kRaise + rowHeight()};
    }

    int tabAt(POINT p) const
    {
        for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
            RECT r = tabRect(i);
            if (i == selected_)
                InflateRect(&r, kRaise, kRaise);
            if (PtInRect(&r, p))
                return i;
        }
        return -1;
    }

    int panelTop() const { return kRaise + rowHeight(); }

    void adjust(bool larger, RECT* r) const
    {
        if (!r)
            return;
        int top = panelTop() + kMargin;
        if (larger) {
            r->left -= kMargin;
            r->right += kMargin;
            r->bottom += kMargin;
            r->top -= top;
        } else {
            r->left += kMargin;
            r->right -= kMargin;
            r->bottom -= kMargin;
            r->top += top;
        }
    }

    void invalidateTabs()
    {
        RECT r;
        GetClientRect(hwnd(), &r);
        r.bottom = panelTop() + 2;
        InvalidateRect(hwnd(), &r, TRUE);
    }

    void onPaint(HDC hdc, const PAINTSTRUCT&) override
    {
        RECT client;
        GetClientRect(hwnd(), &client);
        fillSysColor(hdc, client, COLOR_BTNFACE);
        RECT panel = client;
        panel.top = panelTop();
        DrawEdge(hdc, &panel, EDGE_RAISED, BF_RECT);
        FontScope selected(hdc, font());
        SetBkMode(hdc, TRANSPARENT);
        bool enabled = IsWindowEnabled(hwnd());
        for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
            if (i == selected_)
                continue;
            paintTab(hdc, i, tabRect(i), false, enabled);
        }
        if (valid(selected_)) {
            RECT r = tabRect(selected_);
            InflateRect(&r, kRaise, 0);
            r.top -= kRaise;
            r.bottom += 2;  // covers the panel's top edge, joining the tab to the panel
            paintTab(hdc, selected_, r, true, enabled);
        }
    }

    void paintTab(HDC hdc, int index, RECT r, bool selected, bool enabled)
    {
        fillSysColor(hdc, r, COLOR_BTNFACE);
        RECT edge = r;
        edge.bottom += selected ? 0 : 1;
        DrawEdge(hdc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        RECT text = r;
        text.top += selected ? 0 : 1;
        const std::string& caption = items_[static_cast<size_t>(index)].text;
        SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        DrawTextA(hdc, caption.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (selected && GetFocus() == hwnd()) {
            RECT focus = r;
            InflateRect(&focus, -3, -3);
            DrawFocusRect(hdc, &focus);
        }
    }

    std::vector<Item> items_;
    int selected_ = -1;
    int fixedWidth_ = 0;
    int fixedHeight_ = 0;
    SIZE padding_{6, 3};
};

}  // namespace

void registerTabControlClass()
{
    registerControlClass<TabControl>(WC_TABCONTROLA, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                     IDC_ARROW, COLOR_BTNFACE);
}

}  // namespace platform::gui
