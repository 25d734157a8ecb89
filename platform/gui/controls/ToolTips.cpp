// The tool tip control.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/Input.h"
#include "platform/gui/internal/ControlSupport.h"
#include "platform/gui/controls/ToolTips.h"
#include "platform/os/StringTable.h"

namespace platform::gui {

namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kWatchTimer = 3;  // while shown: is the pointer still over the tool?
constexpr UINT kWatchInterval = 100;
constexpr int kMargin = 3;
constexpr int kCursorHeight = 20;

class ToolTips : public Control {
public:
    ToolTips(HWND hwnd, const CREATESTRUCTA&) : Control(hwnd, DEFAULT_GUI_FONT) {}

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_NCHITTEST: return HTTRANSPARENT;
        case WM_TIMER: timer(wParam); return 0;
        case TTM_ACTIVATE:
            active_ = wParam != 0;
            if (!active_)
                pop();
            return 0;
        case TTM_SETDELAYTIME:
            setDelay(static_cast<UINT>(wParam), static_cast<int>(lParam));
            return 0;
        case TTM_GETDELAYTIME: return delay(static_cast<UINT>(wParam));
        case TTM_ADDTOOLA: return add(reinterpret_cast<const TOOLINFOA*>(lParam));
        case TTM_DELTOOLA: remove(reinterpret_cast<const TOOLINFOA*>(lParam)); return 0;
        case TTM_NEWTOOLRECTA:
            if (Tool* t = find(reinterpret_cast<const TOOLINFOA*>(lParam)))
                t->info.rect = reinterpret_cast<const TOOLINFOA*>(lParam)->rect;
            return 0;
        case TTM_GETTOOLINFOA:
        case TTM_GETCURRENTTOOLA: {
            auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
            const Tool* t = message == TTM_GETCURRENTTOOLA ? current() : find(info);
            if (t && info)
                copyOut(*t, *info);
            return t != nullptr;
        }
        case TTM_SETTOOLINFOA:
            if (Tool* t = find(reinterpret_cast<const TOOLINFOA*>(lParam)))
                set(*t, *reinterpret_cast<const TOOLINFOA*>(lParam));
            return 0;
        case TTM_UPDATETIPTEXTA:
            if (Tool* t = find(reinterpret_cast<const TOOLINFOA*>(lParam))) {
                setText(*t, *reinterpret_cast<const TOOLINFOA*>(lParam));
                if (t == current() && IsWindowVisible(hwnd()))
                    show(false);
            }
            return 0;
        case TTM_GETTEXTA: {
            auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
            if (const Tool* t = find(info); t && info->lpszText) {
                std::string text = textOf(*t);
                text.copy(info->lpszText, text.size());
                info->lpszText[text.size()] = '\0';
            }
            return 0;
        }
        case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(tools_.size());
        case TTM_ENUMTOOLSA: {
            auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
            if (wParam >= tools_.size() || !info)
                return FALSE;
            copyOut(tools_[wParam], *info);
            return TRUE;
        }
        case TTM_HITTESTA: {
            auto* hit = reinterpret_cast<TTHITTESTINFOA*>(lParam);
            const Tool* t = hit ? toolAt(hit->hwnd, hit->pt) : nullptr;
            if (t)
                copyOut(*t, hit->ti);
            return t != nullptr;
        }
        case TTM_RELAYEVENT: relay(reinterpret_cast<const MSG*>(lParam)); return 0;
        case TTM_POP: pop(); return 0;
        case TTM_SETMAXTIPWIDTH: {
            int old = maxWidth_;
            maxWidth_ = static_cast<int>(lParam);
            return old;
        }
        case TTM_GETMAXTIPWIDTH: return maxWidth_;
        case TTM_SETTIPBKCOLOR: background_ = static_cast<COLORREF>(wParam); return 0;
        case TTM_SETTIPTEXTCOLOR: textColor_ = static_cast<COLORREF>(wParam); return 0;
        default: break;
        }
        return byDefault();
    }

private:
    struct Tool {
        TOOLINFOA info{};
        std::string text;  // when info.lpszText is a text
    };

    static bool sameTool(const TOOLINFOA& a, const TOOLINFOA& b)
    {
        return a.hwnd == b.hwnd && a.uId == b.uId;
    }

    Tool* find(const TOOLINFOA* info)
    {
        if (!info)
            return nullptr;
        for (Tool& t : tools_)
            if (sameTool(t.info, *info))
                return &t;
        return nullptr;
    }

    Tool* current() { return currentIndex_ < tools_.size() ? &tools_[currentIndex_] : nullptr; }

    static bool isText(const char* text)
    {
        return text && text != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(text);
    }

    void setText(Tool& tool, const TOOLINFOA& info)
    {
        tool.info.lpszText = info.lpszText;
        tool.info.hinst = info.hinst;
        tool.text = isText(info.lpszText) ? info.lpszText : "";
    }

    void set(Tool& tool, const TOOLINFOA& info)
    {
        tool.info = info;
        tool.info.cbSize = sizeof(TOOLINFOA);
        setText(tool, info);
    }

    BOOL add(const TOOLINFOA* info)
    {
        if (!info || find(info))
            return FALSE;
        Tool tool;
        set(tool, *info);
        tools_.push_back(tool);
        return TRUE;
    }

    void remove(const TOOLINFOA* info)
    {
        Tool* t = find(info);
        if (!t)
            return;
        size_t index = static_cast<size_t>(t - tools_.data());
        if (index == currentIndex_) {
            pop();
            currentIndex_ = npos;
        }
        tools_.erase(tools_.begin() + static_cast<std::ptrdiff_t>(index));
        if (currentIndex_ != npos && currentIndex_ > index)
            --currentIndex_;
    }

    void copyOut(const Tool& tool, TOOLINFOA& out) const
    {
        char* buffer = out.lpszText;
        UINT size = out.cbSize;
        out = tool.info;
        out.cbSize = size;
        if (isText(tool.info.lpszText) && isText(buffer)) {
            tool.text.copy(buffer, tool.text.size());
            buffer[tool.text.size()] = '\0';
            out.lpszText = buffer;
        }
    }

    // The tool under a point of a window's client area.
    const Tool* toolAt(HWND hwnd, POINT p) const
    {
        for (const Tool& t : tools_) {
            if (t.info.uFlags & TTF_IDISHWND) {
                auto window = reinterpret_cast<HWND>(t.info.uId);
                if (window == hwnd || IsChild(window, hwnd))
                    return &t;
            } else if (t.info.hwnd == hwnd && PtInRect(&t.info.rect, p)) {
                return &t;
            }
        }
        return nullptr;
    }

    // The tool under the pointer now, found from the window under it.
    const Tool* toolUnderCursor() const
    {
        POINT screen;
        GetCursorPos(&screen);
        HWND under = WindowFromPoint(screen);
        POINT client = screen;
        ScreenToClient(under, &client);
        return under ? toolAt(under, client) : nullptr;
    }

    int delay(UINT which) const
    {
        switch (which) {
        case TTDT_AUTOPOP: return autoPop_ >= 0 ? autoPop_ : 10 * delay(TTDT_INITIAL);
        case TTDT_RESHOW: return reshow_ >= 0 ? reshow_ : delay(TTDT_INITIAL) / 5;
        default: return initial_ >= 0 ? initial_ : static_cast<int>(GetDoubleClickTime());
        }
    }

    void setDelay(UINT which, int ms)
    {
        switch (which) {
        case TTDT_AUTOMATIC:
            initial_ = ms;
            autoPop_ = reshow_ = -1;
            break;
        case TTDT_AUTOPOP: autoPop_ = ms; break;
        case TTDT_RESHOW: reshow_ = ms; break;
        case TTDT_INITIAL: initial_ = ms; break;
        default: break;
        }
    }

    bool mayShow(const Tool& tool) const
    {
        if (!active_)
            return false;
        if (GetWindowLongA(hwnd(), GWL_STYLE) & TTS_ALWAYSTIP)
            return true;
        return GetActiveWindow() == GetAncestor(tool.info.hwnd, GA_ROOT);
    }

    void relay(const MSG* msg)
    {
        if (!msg)
            return;
        switch (msg->message) {
        case WM_MOUSEMOVE: break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            // A press ends the tip; it shows again only after the pointer has left the tool.
            pop();
            suppressed_ = true;
            return;
        default: return;
        }
        const Tool* t = toolAt(msg->hwnd, {GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)});
        size_t index = t ? static_cast<size_t>(t - tools_.data()) : npos;
        if (index == currentIndex_)
            return;
        bool wasShown = IsWindowVisible(hwnd());
        pop();
        currentIndex_ = index;
        suppressed_ = false;
        if (!t || !mayShow(*t))
            return;
        SetTimer(hwnd(), kShowTimer,
                 static_cast<UINT>(wasShown ? delay(TTDT_RESHOW) : delay(TTDT_INITIAL)), nullptr);
    }

    void timer(WPARAM id)
    {
        switch (id) {
        case kShowTimer:
            KillTimer(hwnd(), kShowTimer);
            if (current() && !suppressed_ && toolUnderCursor() == current())
                show(true);
            else
                currentIndex_ = npos;
            break;
        case kPopTimer: pop(); break;
        case kWatchTimer:
            if (toolUnderCursor() != current()) {
                pop();
                currentIndex_ = npos;
            }
            break;
        default: break;
        }
    }

    std::string textOf(const Tool& tool)
    {
        const char* text = tool.info.lpszText;
        if (text == LPSTR_TEXTCALLBACKA) {
            NMTTDISPINFOA info{};
            info.hinst = tool.info.hinst;
            info.uFlags = tool.info.uFlags;
            info.lParam = tool.info.lParam;
            info.hdr.hwndFrom = hwnd();
            info.hdr.idFrom = tool.info.uId;
            info.hdr.code = TTN_GETDISPINFOA;
            SendMessageA(tool.info.hwnd, WM_NOTIFY, tool.info.uId, reinterpret_cast<LPARAM>(&info));
            if (info.lpszText && IS_INTRESOURCE(info.lpszText))
                return loadString(info.hinst, info.lpszText);
            if (info.lpszText)
                return info.lpszText;
            info.szText[sizeof info.szText - 1] = '\0';
            return info.szText;
        }
        if (text && IS_INTRESOURCE(text))
            return loadString(tool.info.hinst, text);
        return tool.text;
    }

    static std::string loadString(HINSTANCE instance, const char* id)
    {
        char buffer[1024];
        int n = LoadStringA(instance, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(id)),
                            buffer, sizeof buffer);
        return std::string(buffer, static_cast<size_t>(std::max(0, n)));
    }

    void show(bool reposition)
    {
        Tool* tool = current();
        if (!tool)
            return;
        shownText_ = textOf(*tool);
        if (shownText_.empty())
            return;
        SIZE size = measure();
        NMHDR header{hwnd(), tool->info.uId, TTN_SHOW};
        bool placedByOwner = SendMessageA(tool->info.hwnd, WM_NOTIFY, tool->info.uId,
                                          reinterpret_cast<LPARAM>(&header)) != 0;
        UINT flags = SWP_NOACTIVATE | SWP_SHOWWINDOW;
        POINT at{};
        if (placedByOwner || !reposition) {
            flags |= SWP_NOMOVE;
        } else {
            at = position(*tool, size);
        }
        SetWindowPos(hwnd(), HWND_TOPMOST, at.x, at.y, size.cx, size.cy, flags);
        InvalidateRect(hwnd(), nullptr, TRUE);
        SetTimer(hwnd(), kPopTimer, static_cast<UINT>(delay(TTDT_AUTOPOP)), nullptr);
        SetTimer(hwnd(), kWatchTimer, kWatchInterval, nullptr);
    }

    SIZE measure()
    {
        HDC hdc = GetDC(hwnd());
        RECT r{0, 0, maxWidth_ > 0 ? maxWidth_ : 10000, 0};
        {
            FontScope selected(hdc, font());
            DrawTextA(hdc, shownText_.c_str(), -1, &r, drawFlags() | DT_CALCRECT);
        }
        ReleaseDC(hwnd(), hdc);
        return {rectWidth(r) + 2 * kMargin + 2, rectHeight(r) + 2 * kMargin};
    }

    UINT drawFlags() const
    {
        UINT flags = maxWidth_ > 0 ? DT_WORDBREAK : 0;
        if (GetWindowLongA(hwnd(), GWL_STYLE) & TTS_NOPREFIX)
            flags |= DT_NOPREFIX;
        return flags;
    }

    // Below the pointer, or centred below the tool; kept on the screen.
    POINT position(const Tool& tool, SIZE size) const
    {
        POINT p;
        if (tool.info.uFlags & TTF_CENTERTIP) {
            RECT r = tool.info.rect;
            HWND window = tool.info.hwnd;
            if (tool.info.uFlags & TTF_IDISHWND) {
                window = reinterpret_cast<HWND>(tool.info.uId);
                GetClientRect(window, &r);
            }
            MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
            p = {(r.left + r.right - size.cx) / 2, r.bottom + 2};
        } else {
            GetCursorPos(&p);
            p.y += kCursorHeight;
        }
        int screenWidth = GetSystemMetrics(SM_CXSCREEN);
        int screenHeight = GetSystemMetrics(SM_CYSCREEN);
        p.x = std::clamp<LONG>(p.x, 0, std::max(0, screenWidth - static_cast<int>(size.cx)));
        if (p.y + size.cy > screenHeight)
            p.y -= size.cy + kCursorHeight + 2;
        return p;
    }

    void pop()
    {
        KillTimer(hwnd(), kShowTimer);
        KillTimer(hwnd(), kPopTimer);
        KillTimer(hwnd(), kWatchTimer);
        if (!IsWindowVisible(hwnd()))
            return;
        ShowWindow(hwnd(), SW_HIDE);
        if (Tool* tool = current()) {
            NMHDR header{hwnd(), tool->info.uId, TTN_POP};
            SendMessageA(tool->info.hwnd, WM_NOTIFY, tool->info.uId,
                         reinterpret_cast<LPARAM>(&header));
        }
    }

    void onPaint(HDC hdc, const PAINTSTRUCT&) override
    {
        RECT r;
        GetClientRect(hwnd(), &r);
        HBRUSH back =
            CreateSolidBrush(background_ == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : background_);
        FillRect(hdc, &r, back);
        DeleteObject(back);
        FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&r, -kMargin - 1, -kMargin);
        FontScope selected(hdc, font());
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, textColor_ == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : textColor_);
        DrawTextA(hdc, shownText_.c_str(), -1, &r, drawFlags());
    }

    static constexpr size_t npos = static_cast<size_t>(-1);

    std::vector<Tool> tools_;
    size_t currentIndex_ = npos;
    std::string shownText_;
    bool active_ = true;
    bool suppressed_ = false;
    int initial_ = -1;
    int autoPop_ = -1;
    int reshow_ = -1;
    int maxWidth_ = -1;
    COLORREF background_ = CLR_DEFAULT;
    COLORREF textColor_ = CLR_DEFAULT;
};

}  // namespace

void registerToolTipsClass()
{
    registerControlClass<ToolTips>(TOOLTIPS_CLASSA, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW,
                                   COLOR_INFOBK);
}

}  // namespace platform::gui
