// The tool bar.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/Input.h"
#include "platform/gui/controls/ToolBar.h"
#include "platform/gui/controls/ToolTips.h"
#include "platform/gui/internal/ControlSupport.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Pixels.h"
#include "platform/os/StringTable.h"

namespace platform::gui {

namespace {

constexpr int kTopBorder = 2;  // the divider line and space above the buttons
constexpr int kTextGap = 2;    // between an image and its text
inline const HINSTANCE HINST_COMMCTRL = reinterpret_cast<HINSTANCE>(-1);

// A bitmap resource whose greys and black become the button colours, as tool-bar bitmaps are
// drawn on a grey face.
HBITMAP loadMappedBitmap(HINSTANCE instance, UINT_PTR id)
{
    HBITMAP source = LoadBitmapA(instance, MAKEINTRESOURCEA(id));
    if (!source)
        return nullptr;
    BITMAP info{};
    GetObjectA(source, sizeof info, &info);
    // The pixels, top row first, mapped in one pass.
    BITMAPINFO layout{};
    layout.bmiHeader = topDownHeader(info.bmWidth, info.bmHeight);
    std::vector<RGBQUAD> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    HDC screen = GetDC(nullptr);
    HBITMAP mapped = nullptr;
    auto rows = static_cast<UINT>(info.bmHeight);
    if (!pixels.empty() &&
        GetDIBits(screen, source, 0, rows, pixels.data(), &layout, DIB_RGB_COLORS) > 0) {
        const std::pair<COLORREF, int> map[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
                                                {RGB(128, 128, 128), COLOR_BTNSHADOW},
                                                {RGB(192, 192, 192), COLOR_BTNFACE},
                                                {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
        for (RGBQUAD& p : pixels) {
            COLORREF c = RGB(p.rgbRed, p.rgbGreen, p.rgbBlue);
            for (const auto& [grey, index] : map)
                if (c == grey)
                    c = GetSysColor(index);
            p = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
        }
        mapped = CreateCompatibleBitmap(screen, info.bmWidth, info.bmHeight);
        SetDIBits(screen, mapped, 0, rows, pixels.data(), &layout, DIB_RGB_COLORS);
    }
    ReleaseDC(nullptr, screen);
    DeleteObject(source);
    return mapped;
}

class ToolBar : public Control {
public:
    ToolBar(HWND hwnd, const CREATESTRUCTA& create)
        : Control(hwnd, DEFAULT_GUI_FONT)
    {
        setNotifyWindow(create.hwndParent);  // TB_SETPARENT changes it, SetParent does not
    }

    void onFontChanged() override { changed(); }

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CREATE:
            if (style() & TBSTYLE_TOOLTIPS)
                makeToolTips();
            autoSize();
            return 0;
        case WM_DESTROY:
            if (ownTips_ && IsWindow(tips_))
                DestroyWindow(tips_);
            for (const Strip& s : strips_)
                if (s.owned)
                    DeleteObject(s.bitmap);
            break;
        case WM_SIZE:
            if (!placing_)
                autoSize();
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
            relayToTips(message, wParam, lParam);
            mouse(message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_CAPTURECHANGED:
            if (pressed_ >= 0) {
                buttons_[static_cast<size_t>(pressed_)].state &= ~TBSTATE_PRESSED;
                invalidate(pressed_);
                pressed_ = -1;
            }
            return 0;
        case WM_NOTIFY: {
            // The tips' requests for texts go on to the bar's parent, as they came.
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header && header->hwndFrom == tips_)
                return SendMessageA(parent(), WM_NOTIFY, wParam, lParam);
            return 0;
        }
        default: return buttonMessage(message, wParam, lParam);
        }
        return byDefault();
    }

private:
    // The buttons: their states, adding and removing them, their bitmaps.
    LRESULT buttonMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case TB_ENABLEBUTTON: return setFlag(wParam, TBSTATE_ENABLED, LOWORD(lParam));
        case TB_CHECKBUTTON: return setFlag(wParam, TBSTATE_CHECKED, LOWORD(lParam));
        case TB_PRESSBUTTON: return setFlag(wParam, TBSTATE_PRESSED, LOWORD(lParam));
        case TB_HIDEBUTTON: return setFlag(wParam, TBSTATE_HIDDEN, LOWORD(lParam));
        case TB_INDETERMINATE: return setFlag(wParam, TBSTATE_INDETERMINATE, LOWORD(lParam));
        case TB_ISBUTTONENABLED: return hasFlag(wParam, TBSTATE_ENABLED);
        case TB_ISBUTTONCHECKED: return hasFlag(wParam, TBSTATE_CHECKED);
        case TB_ISBUTTONPRESSED: return hasFlag(wParam, TBSTATE_PRESSED);
        case TB_ISBUTTONHIDDEN: return hasFlag(wParam, TBSTATE_HIDDEN);
        case TB_ISBUTTONINDETERMINATE: return hasFlag(wParam, TBSTATE_INDETERMINATE);
        case TB_SETSTATE: {
            int i = indexOf(static_cast<int>(wParam));
            if (i < 0)
                return FALSE;
            buttons_[static_cast<size_t>(i)].state = static_cast<BYTE>(LOWORD(lParam));
            changed();
            return TRUE;
        }
        case TB_GETSTATE: {
            int i = indexOf(static_cast<int>(wParam));
            return i < 0 ? -1 : buttons_[static_cast<size_t>(i)].state;
        }
        case TB_ADDBITMAP:
            return addBitmap(static_cast<int>(wParam),
                             reinterpret_cast<const TBADDBITMAP*>(lParam));
        case TB_REPLACEBITMAP:
            return replaceBitmap(reinterpret_cast<const TBREPLACEBITMAP*>(lParam));
        case TB_ADDBUTTONSA: {
            auto* list = reinterpret_cast<const TBBUTTON*>(lParam);
            if (!list)
                return FALSE;
            for (WPARAM i = 0; i < wParam; ++i)
                buttons_.push_back(fromTbButton(list[i]));
            changed();
            return TRUE;
        }
        case TB_INSERTBUTTONA: {
            auto* button = reinterpret_cast<const TBBUTTON*>(lParam);
            if (!button)
                return FALSE;
            size_t at = std::min(static_cast<size_t>(wParam), buttons_.size());
            buttons_.insert(buttons_.begin() + static_cast<std::ptrdiff_t>(at),
                            fromTbButton(*button));
            changed();
            return TRUE;
        }
        case TB_DELETEBUTTON:
            if (wParam >= buttons_.size())
                return FALSE;
            buttons_.erase(buttons_.begin() + static_cast<std::ptrdiff_t>(wParam));
            changed();
            return TRUE;
        case TB_GETBUTTON: {
            auto* out = reinterpret_cast<TBBUTTON*>(lParam);
            if (wParam >= buttons_.size() || !out)
                return FALSE;
            const Button& b = buttons_[wParam];
            *out = TBBUTTON{b.image, b.id, b.state, b.style, {}, b.data, b.string};
            return TRUE;
        }
        case TB_BUTTONCOUNT: return static_cast<LRESULT>(buttons_.size());
        case TB_COMMANDTOINDEX: return indexOf(static_cast<int>(wParam));
        default: return barMessage(message, wParam, lParam);
        }
    }

    // The bar: strings, sizes, its tool tips and parent.
    LRESULT barMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case TB_ADDSTRINGA: return addStrings(reinterpret_cast<HINSTANCE>(wParam), lParam);
        case TB_GETITEMRECT:
        case TB_GETRECT: {
            int i = message == TB_GETRECT ? indexOf(static_cast<int>(wParam))
                                          : static_cast<int>(wParam);
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (i < 0 || static_cast<size_t>(i) >= buttons_.size() || !r)
                return FALSE;
            layout();
            *r = rects_[static_cast<size_t>(i)];
            return TRUE;
        }
        case TB_BUTTONSTRUCTSIZE: return 0;
        case TB_SETBUTTONSIZE:
            buttonSize_ = {std::max<LONG>(LOWORD(lParam), 1), std::max<LONG>(HIWORD(lParam), 1)};
            changed();
            return TRUE;
        case TB_SETBITMAPSIZE:
            imageSize_ = {LOWORD(lParam), HIWORD(lParam)};
            changed();
            return TRUE;
        case TB_GETBUTTONSIZE: {
            SIZE s = buttonExtent();
            return MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy));
        }
        case TB_AUTOSIZE: autoSize(); return 0;
        case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(tips_);
        case TB_SETTOOLTIPS:
            tips_ = reinterpret_cast<HWND>(wParam);
            ownTips_ = false;
            syncTools();
            return 0;
        case TB_SETPARENT: {
            HWND old = parent();
            setNotifyWindow(reinterpret_cast<HWND>(wParam));
            return reinterpret_cast<LRESULT>(old);
        }
        case TB_GETROWS: return 1;
        default: return detailMessage(message, wParam, lParam);
        }
    }

    // A button's id, image, text and information; the bar's styles.
    LRESULT detailMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case TB_SETCMDID:
            if (wParam >= buttons_.size())
                return FALSE;
            buttons_[wParam].id = static_cast<int>(lParam);
            syncTools();
            return TRUE;
        case TB_CHANGEBITMAP: {
            int i = indexOf(static_cast<int>(wParam));
            if (i < 0)
                return FALSE;
            buttons_[static_cast<size_t>(i)].image = static_cast<int>(lParam);
            invalidate(i);
            return TRUE;
        }
        case TB_GETBITMAP: {
            int i = indexOf(static_cast<int>(wParam));
            return i < 0 ? 0 : buttons_[static_cast<size_t>(i)].image;
        }
        case TB_GETBUTTONTEXTA: {
            int i = indexOf(static_cast<int>(wParam));
            if (i < 0)
                return -1;
            std::string text = textOf(buttons_[static_cast<size_t>(i)]);
            if (lParam) {
                text.copy(reinterpret_cast<char*>(lParam), text.size());
                reinterpret_cast<char*>(lParam)[text.size()] = '\0';
            }
            return static_cast<LRESULT>(text.size());
        }
        case TB_SETINDENT:
            indent_ = static_cast<int>(wParam);
            changed();
            return TRUE;
        case TB_SETSTYLE:
            SetWindowLongA(hwnd(), GWL_STYLE, static_cast<LONG>(lParam));
            changed();
            return 0;
        case TB_GETSTYLE: return GetWindowLongA(hwnd(), GWL_STYLE);
        case TB_SETMAXTEXTROWS:
            textRows_ = static_cast<int>(wParam);
            changed();
            return TRUE;
        case TB_GETBUTTONINFOA:
            return getInfo(static_cast<int>(wParam), reinterpret_cast<TBBUTTONINFOA*>(lParam));
        case TB_SETBUTTONINFOA:
            return setInfo(static_cast<int>(wParam),
                           reinterpret_cast<const TBBUTTONINFOA*>(lParam));
        case TB_SETEXTENDEDSTYLE: {
            DWORD old = extendedStyle_;
            extendedStyle_ = static_cast<DWORD>(lParam);
            return old;
        }
        case TB_GETEXTENDEDSTYLE: return extendedStyle_;
        default: return byDefault();
        }
    }

    struct Button {
        int image = 0;
        int id = 0;
        BYTE state = TBSTATE_ENABLED;
        BYTE style = TBSTYLE_BUTTON;
        DWORD_PTR data = 0;
        INT_PTR string = -1;
        std::string text;  // set by TBIF_TEXT or from a text's address
    };

    struct Strip {
        HBITMAP bitmap = nullptr;
        int count = 0;
        bool owned = false;
        HINSTANCE instance = nullptr;
        UINT_PTR id = 0;
    };

    bool listStyle() const { return style() & TBSTYLE_LIST; }

    static bool isSeparator(const Button& b) { return b.style & TBSTYLE_SEP; }

    Button fromTbButton(const TBBUTTON& t) const
    {
        Button b;
        b.image = t.iBitmap;
        b.id = t.idCommand;
        b.state = t.fsState;
        b.style = t.fsStyle;
        b.data = t.dwData;
        b.string = t.iString;
        // A value beyond the string indexes is the address of a text.
        if (t.iString >= 0x10000)
            b.text = reinterpret_cast<const char*>(t.iString);
        return b;
    }

    int indexOf(int id) const
    {
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i].id == id && !isSeparator(buttons_[i]))
                return static_cast<int>(i);
        return -1;
    }

    BOOL setFlag(WPARAM id, BYTE flag, bool on)
    {
        int i = indexOf(static_cast<int>(id));
        if (i < 0)
            return FALSE;
        Button& b = buttons_[static_cast<size_t>(i)];
        BYTE before = b.state;
        b.state = static_cast<BYTE>(on ? (b.state | flag) : (b.state & ~flag));
        if (flag == TBSTATE_CHECKED && on && (b.style & TBSTYLE_GROUP))
            uncheckGroup(i);
        if (b.state != before)
            flag == TBSTATE_HIDDEN ? changed() : invalidate(i);
        return TRUE;
    }

    LRESULT hasFlag(WPARAM id, BYTE flag) const
    {
        int i = indexOf(static_cast<int>(id));
        return i >= 0 && (buttons_[static_cast<size_t>(i)].state & flag);
    }

    // The other buttons of a check group (adjacent TBSTYLE_GROUP buttons) lose their check.
    void uncheckGroup(int index)
    {
        auto inGroup = [&](int i) {
            return i >= 0 && i < static_cast<int>(buttons_.size()) &&
                   (buttons_[static_cast<size_t>(i)].style & TBSTYLE_CHECKGROUP) ==
                       TBSTYLE_CHECKGROUP;
        };
        for (int step : {-1, +1})
            for (int i = index + step; inGroup(i); i += step)
                if (buttons_[static_cast<size_t>(i)].state & TBSTATE_CHECKED) {
                    buttons_[static_cast<size_t>(i)].state &= ~TBSTATE_CHECKED;
                    invalidate(i);
                }
    }

    int imageCount() const
    {
        int n = 0;
        for (const Strip& s : strips_)
            n += s.count;
        return n;
    }

    LRESULT addBitmap(int count, const TBADDBITMAP* add)
    {
        if (!add || count <= 0 || add->hInst == HINST_COMMCTRL)
            return -1;
        Strip strip;
        strip.count = count;
        strip.instance = add->hInst;
        strip.id = add->nID;
        if (add->hInst) {
            strip.bitmap = loadMappedBitmap(add->hInst, add->nID);
            strip.owned = true;
        } else {
            strip.bitmap = reinterpret_cast<HBITMAP>(add->nID);
        }
        if (!strip.bitmap)
            return -1;
        int first = imageCount();
        strips_.push_back(strip);
        InvalidateRect(hwnd(), nullptr, TRUE);
        return first;
    }

    BOOL replaceBitmap(const TBREPLACEBITMAP* replace)
    {
        if (!replace)
            return FALSE;
        for (Strip& s : strips_) {
            if (s.instance != replace->hInstOld || s.id != replace->nIDOld)
                continue;
            if (s.owned)
                DeleteObject(s.bitmap);
            TBADDBITMAP add{replace->hInstNew, replace->nIDNew};
            s.instance = add.hInst;
            s.id = add.nID;
            s.owned = add.hInst != nullptr;
            s.bitmap = add.hInst ? loadMappedBitmap(add.hInst, add.nID)
                                 : reinterpret_cast<HBITMAP>(add.nID);
            s.count = replace->nButtons;
            InvalidateRect(hwnd(), nullptr, TRUE);
            return s.bitmap != nullptr;
        }
        return FALSE;
    }

    LRESULT addStrings(HINSTANCE instance, LPARAM source)
    {
        int first = static_cast<int>(strings_.size());
        if (instance) {
            char buffer[512];
            int n = LoadStringA(instance, static_cast<UINT>(source), buffer, sizeof buffer);
            if (n <= 0)
                return -1;
            strings_.emplace_back(buffer, static_cast<size_t>(n));
        } else if (source) {
            for (const char* p = reinterpret_cast<const char*>(source); *p; p += std::strlen(p) + 1)
                strings_.emplace_back(p);
        }
        changed();
        return first;
    }

    std::string textOf(const Button& b) const
    {
        if (!b.text.empty())
            return b.text;
        if (b.string >= 0 && b.string < static_cast<INT_PTR>(strings_.size()))
            return strings_[static_cast<size_t>(b.string)];
        return {};
    }

    BOOL getInfo(int key, TBBUTTONINFOA* info)
    {
        if (!info)
            return -1;
        int i = (info->dwMask & TBIF_BYINDEX) ? key : indexOf(key);
        if (i < 0 || static_cast<size_t>(i) >= buttons_.size())
            return -1;
        const Button& b = buttons_[static_cast<size_t>(i)];
        if (info->dwMask & TBIF_COMMAND)
            info->idCommand = b.id;
        if (info->dwMask & TBIF_IMAGE)
            info->iImage = b.image;
        if (info->dwMask & TBIF_STATE)
            info->fsState = b.state;
        if (info->dwMask & TBIF_STYLE)
            info->fsStyle = b.style;
        if (info->dwMask & TBIF_LPARAM)
            info->lParam = b.data;
        if (info->dwMask & TBIF_SIZE) {
            layout();
            info->cx = static_cast<WORD>(rectWidth(rects_[static_cast<size_t>(i)]));
        }
        if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
            std::string text = textOf(b);
            size_t n = std::min(text.size(), static_cast<size_t>(info->cchText - 1));
            text.copy(info->pszText, n);
            info->pszText[n] = '\0';
        }
        return i;
    }

    BOOL setInfo(int key, const TBBUTTONINFOA* info)
    {
        if (!info)
            return FALSE;
        int i = (info->dwMask & TBIF_BYINDEX) ? key : indexOf(key);
        if (i < 0 || static_cast<size_t>(i) >= buttons_.size())
            return FALSE;
        Button& b = buttons_[static_cast<size_t>(i)];
        if (info->dwMask & TBIF_COMMAND)
            b.id = info->idCommand;
        if (info->dwMask & TBIF_IMAGE)
            b.image = info->iImage;
        if (info->dwMask & TBIF_STATE)
            b.state = info->fsState;
        if (info->dwMask & TBIF_STYLE)
            b.style = info->fsStyle;
        if (info->dwMask & TBIF_LPARAM)
            b.data = info->lParam;
        if ((info->dwMask & TBIF_TEXT) && info->pszText)
            b.text = info->pszText;
        if ((info->dwMask & TBIF_SIZE) && isSeparator(b))
            b.image = info->cx;
        changed();
        return TRUE;
    }

    bool anyText() const
    {
        if (textRows_ == 0)
            return false;
        return std::any_of(buttons_.begin(), buttons_.end(),
                           [&](const Button& b) { return !isSeparator(b) && !textOf(b).empty(); });
    }

    // The size of a button without text, or of every button with texts below their images.
    SIZE buttonExtent() const
    {
        SIZE s = buttonSize_;
        s.cx = std::max<LONG>(s.cx, imageSize_.cx + 7);
        s.cy = std::max<LONG>(s.cy, imageSize_.cy + 7);
        if (anyText() && !listStyle()) {
            int widest = 0;
            for (const Button& b : buttons_)
                if (!isSeparator(b))
                    widest = std::max(widest, textWidth(font(), textOf(b)));
            s.cx = std::max<LONG>(s.cx, widest + 8);
            s.cy = std::max<LONG>(s.cy, imageSize_.cy + fontHeight(font()) + 7 + kTextGap);
        }
        return s;
    }

    void layout()
    {
        if (!dirtyLayout_)
            return;
        dirtyLayout_ = false;
        rects_.assign(buttons_.size(), RECT{});
        SIZE extent = buttonExtent();
        bool list = listStyle() && anyText();
        int x = indent_;
        int top = (style() & CCS_NODIVIDER) ? 0 : kTopBorder;
        for (size_t i = 0; i < buttons_.size(); ++i) {
            const Button& b = buttons_[i];
            if (b.state & TBSTATE_HIDDEN) {
                rects_[i] = {x, top, x, top + extent.cy};
                continue;
            }
            int width = extent.cx;
            if (isSeparator(b))
                width = std::max(0, b.image);
            else if (list && !textOf(b).empty())
                width = imageSize_.cx + textWidth(font(), textOf(b)) + 7 + 2 * kTextGap;
            rects_[i] = {x, top, x + width, top + extent.cy};
            x += width;
        }
        syncTools();
    }

    void changed()
    {
        dirtyLayout_ = true;
        layout();
        InvalidateRect(hwnd(), nullptr, TRUE);
    }

    void invalidate(int index)
    {
        layout();
        if (index >= 0 && static_cast<size_t>(index) < rects_.size())
            InvalidateRect(hwnd(), &rects_[static_cast<size_t>(index)], TRUE);
    }

    // Along the parent's top (or bottom with CCS_BOTTOM), as wide as its client area, as high as
    // a button and the borders.
    void autoSize()
    {
        HWND parent = GetParent(hwnd());
        if (!parent)
            return;
        DWORD s = style();
        layout();
        RECT own, client;
        GetWindowRect(hwnd(), &own);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&own), 2);
        GetClientRect(parent, &client);
        int height = buttonExtent().cy + ((s & CCS_NODIVIDER) ? 0 : kTopBorder) + 2;
        int width = rectWidth(client);
        int x = 0;
        int y = (s & 3) == CCS_BOTTOM ? client.bottom - height : 0;
        if (s & CCS_NORESIZE) {
            width = rectWidth(own);
            height = rectHeight(own);
        }
        if (s & CCS_NOPARENTALIGN) {
            x = own.left;
            y = own.top;
            if (!(s & CCS_NORESIZE))
                width = rectWidth(own);
        } else if (s & CCS_NOMOVEY) {
            y = own.top;
        }
        placing_ = true;
        SetWindowPos(hwnd(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        placing_ = false;
    }

    int buttonAt(POINT p)
    {
        layout();
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (!isSeparator(buttons_[i]) && !(buttons_[i].state & TBSTATE_HIDDEN) &&
                PtInRect(&rects_[i], p))
                return static_cast<int>(i);
        return -1;
    }

    void mouse(UINT message, POINT p)
    {
        int at = buttonAt(p);
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
            if (at < 0 || !(buttons_[static_cast<size_t>(at)].state & TBSTATE_ENABLED))
                return;
            pressed_ = at;
            buttons_[static_cast<size_t>(at)].state |= TBSTATE_PRESSED;
            SetCapture(hwnd());
            invalidate(at);
        } else if (message == WM_MOUSEMOVE && pressed_ >= 0) {
            Button& b = buttons_[static_cast<size_t>(pressed_)];
            BYTE state = static_cast<BYTE>(at == pressed_ ? (b.state | TBSTATE_PRESSED)
                                                          : (b.state & ~TBSTATE_PRESSED));
            if (state != b.state) {
                b.state = state;
                invalidate(pressed_);
            }
        } else if (message == WM_LBUTTONUP && pressed_ >= 0) {
            int index = pressed_;
            pressed_ = -1;
            Button& b = buttons_[static_cast<size_t>(index)];
            b.state &= ~TBSTATE_PRESSED;
            ReleaseCapture();
            invalidate(index);
            if (at != index)
                return;
            if ((b.style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
                setFlag(static_cast<WPARAM>(b.id), TBSTATE_CHECKED, true);
            else if (b.style & TBSTYLE_CHECK)
                setFlag(static_cast<WPARAM>(b.id), TBSTATE_CHECKED, !(b.state & TBSTATE_CHECKED));
            SendMessageA(parent(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(b.id), 0),
                         reinterpret_cast<LPARAM>(hwnd()));
        }
    }

    void makeToolTips()
    {
        tips_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP, 0, 0, 0, 0,
                                hwnd(), nullptr, nullptr, nullptr);
        ownTips_ = tips_ != nullptr;
    }

    // One tool per visible button, with its command id and rectangle.
    void syncTools()
    {
        if (!tips_ || !IsWindow(tips_))
            return;
        TOOLINFOA info{};
        info.cbSize = sizeof info;
        info.hwnd = hwnd();
        while (SendMessageA(tips_, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&info))) {
            if (info.hwnd != hwnd())
                break;
            SendMessageA(tips_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
            info = TOOLINFOA{};
            info.cbSize = sizeof info;
        }
        for (size_t i = 0; i < buttons_.size() && i < rects_.size(); ++i) {
            const Button& b = buttons_[i];
            if (isSeparator(b) || (b.state & TBSTATE_HIDDEN))
                continue;
            TOOLINFOA tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = hwnd();
            tool.uId = static_cast<UINT_PTR>(b.id);
            tool.rect = rects_[i];
            tool.lpszText = LPSTR_TEXTCALLBACKA;
            SendMessageA(tips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }

    void relayToTips(UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (!tips_ || !IsWindow(tips_))
            return;
        MSG msg{};
        msg.hwnd = hwnd();
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        SendMessageA(tips_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }

    // The dotted face of a checked button.
    HBRUSH checkedBrush()
    {
        if (!checkedBrush_) {
            std::uint32_t bits[64];
            COLORREF a = GetSysColor(COLOR_BTNHIGHLIGHT);
            COLORREF b = GetSysColor(COLOR_BTNFACE);
            for (int i = 0; i < 64; ++i) {
                COLORREF c = ((i / 8 + i % 8) % 2) ? a : b;
                bits[i] = pixelOf(c);
            }
            HBITMAP pattern = CreateBitmap(8, 8, 1, 32, bits);
            checkedBrush_ = CreatePatternBrush(pattern);
            DeleteObject(pattern);
        }
        return checkedBrush_;
    }

    void onPaint(HDC hdc, const PAINTSTRUCT&) override
    {
        RECT client;
        GetClientRect(hwnd(), &client);
        fillSysColor(hdc, client, COLOR_BTNFACE);
        if (!(style() & CCS_NODIVIDER)) {
            RECT divider{client.left, 0, client.right, kTopBorder};
            DrawEdge(hdc, &divider, EDGE_ETCHED, BF_TOP);
        }
        layout();
        FontScope selected(hdc, font());
        SetBkMode(hdc, TRANSPARENT);
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (!isSeparator(buttons_[i]) && !(buttons_[i].state & TBSTATE_HIDDEN))
                paintButton(hdc, buttons_[i], rects_[i]);
            else if (isSeparator(buttons_[i]) && (style() & TBSTYLE_FLAT) &&
                     rectWidth(rects_[i]) > 2)
                paintSeparator(hdc, rects_[i]);
        if (checkedBrush_) {
            DeleteObject(checkedBrush_);
            checkedBrush_ = nullptr;
        }
    }

    void paintSeparator(HDC hdc, RECT r)
    {
        int x = (r.left + r.right) / 2 - 1;
        RECT line{x, r.top + 1, x + 2, r.bottom - 1};
        DrawEdge(hdc, &line, EDGE_ETCHED, BF_LEFT);
    }

    void paintButton(HDC hdc, const Button& b, RECT r)
    {
        bool enabled = (b.state & TBSTATE_ENABLED) && IsWindowEnabled(hwnd());
        bool pressed = b.state & TBSTATE_PRESSED;
        bool checked = b.state & TBSTATE_CHECKED;
        bool flat = style() & TBSTYLE_FLAT;
        if (checked && !pressed)
            FillRect(hdc, &r, checkedBrush());
        if (pressed || checked) {
            RECT edge = r;
            DrawEdge(hdc, &edge, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
        } else if (!flat) {
            RECT edge = r;
            DrawEdge(hdc, &edge, EDGE_RAISED, BF_RECT);
        }
        int shift = (pressed || checked) ? 1 : 0;
        std::string text = textOf(b);
        bool list = listStyle() && !text.empty();
        int imageX = list ? r.left + 3 + kTextGap : (r.left + r.right - imageSize_.cx) / 2;
        int imageY = list || text.empty() || textRows_ == 0 ? (r.top + r.bottom - imageSize_.cy) / 2
                                                            : r.top + 3;
        drawImage(hdc, b.image, imageX + shift, imageY + shift, enabled,
                  (b.state & TBSTATE_INDETERMINATE) != 0);
        if (text.empty() || textRows_ == 0)
            return;
        RECT t = r;
        UINT format = DT_SINGLELINE | DT_END_ELLIPSIS;
        if (b.style & TBSTYLE_NOPREFIX)
            format |= DT_NOPREFIX;
        if (list) {
            t.left = imageX + imageSize_.cx + kTextGap;
            format |= DT_LEFT | DT_VCENTER;
        } else {
            t.top = imageY + imageSize_.cy + kTextGap;
            format |= DT_CENTER | DT_TOP;
        }
        OffsetRect(&t, shift, shift);
        if (!enabled) {
            RECT light = t;
            OffsetRect(&light, 1, 1);
            SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawTextA(hdc, text.c_str(), -1, &light, format);
        }
        SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
        DrawTextA(hdc, text.c_str(), -1, &t, format);
    }

    // Draws image `index` of the strips; disabled images are embossed (their dark pixels in the
    // shadow colour over the highlight colour one pixel down and right), indeterminate ones
    // dotted.
    void drawImage(HDC hdc, int index, int x, int y, bool enabled, bool indeterminate)
    {
        if (index < 0)
            return;
        for (const Strip& s : strips_) {
            if (index >= s.count) {
                index -= s.count;
                continue;
            }
            HDC mem = CreateCompatibleDC(hdc);
            HGDIOBJ old = SelectObject(mem, s.bitmap);
            int sx = index * imageSize_.cx;
            if (enabled && !indeterminate) {
                BitBlt(hdc, x, y, imageSize_.cx, imageSize_.cy, mem, sx, 0, SRCCOPY);
            } else {
                COLORREF face = GetSysColor(COLOR_BTNFACE);
                COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
                COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
                for (int pass = 0; pass < 2; ++pass)
                    for (int py = 0; py < imageSize_.cy; ++py)
                        for (int px = 0; px < imageSize_.cx; ++px) {
                            COLORREF c = GetPixel(mem, sx + px, py);
                            if (c == CLR_INVALID || c == face)
                                continue;
                            if (indeterminate) {
                                if (pass == 0 && (px + py) % 2 == 0)
                                    SetPixel(hdc, x + px, y + py, c);
                                continue;
                            }
                            bool dark = GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 160;
                            if (!dark || c == highlight)
                                continue;
                            if (pass == 0)
                                SetPixel(hdc, x + px + 1, y + py + 1, highlight);
                            else
                                SetPixel(hdc, x + px, y + py, shadow);
                        }
            }
            SelectObject(mem, old);
            DeleteDC(mem);
            return;
        }
    }

    HWND tips_ = nullptr;
    bool ownTips_ = false;
    std::vector<Button> buttons_;
    std::vector<RECT> rects_;
    std::vector<Strip> strips_;
    std::vector<std::string> strings_;
    SIZE buttonSize_{24, 22};
    SIZE imageSize_{16, 15};
    int indent_ = 0;
    int textRows_ = 1;
    int pressed_ = -1;
    DWORD extendedStyle_ = 0;
    bool dirtyLayout_ = true;
    bool placing_ = false;
    HBRUSH checkedBrush_ = nullptr;
};

}  // namespace

void registerToolBarClass()
{
    registerControlClass<ToolBar>(TOOLBARCLASSNAMEA, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                  IDC_ARROW, COLOR_BTNFACE);
}

}  // namespace platform::gui
