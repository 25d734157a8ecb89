#pragma once
// What the common-control tests share: a fixture with a parent window whose answers to
// WM_NOTIFY a test can set, and a message log that keeps only what the parent is told.

#include <functional>
#include <map>

#include "platform/gui/CommCtrl.h"
#include "platform/gui/Input.h"
#include "platform/gui/ScrollBar.h"
#include "tests/platform/GuiTestSupport.h"

namespace kez::test {

inline constexpr char kNotifyParentClass[] = "KezNotifyParent";

// Answers of the parent window to WM_NOTIFY codes (0 for the others), and a hook that sees each
// notification as it arrives.
inline std::map<UINT, LRESULT>& notifyAnswers()
{
    static std::map<UINT, LRESULT> answers;
    return answers;
}
inline std::function<void(const NMHDR&)>& notifyHook()
{
    static std::function<void(const NMHDR&)> hook;
    return hook;
}

inline LRESULT notifyParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        if (notifyHook())
            notifyHook()(header);
        auto it = notifyAnswers().find(header.code);
        return it == notifyAnswers().end() ? 0 : it->second;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Text is drawn antialiased: its pixels are dark rather than exactly the text colour.
inline bool isDark(COLORREF c)
{
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
}

class ControlTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        InitCommonControls();
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = notifyParentProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kNotifyParentClass;
        registerClass(wc);
        notifyAnswers().clear();
        notifyHook() = {};
        parent = CreateWindowExA(0, kNotifyParentClass, "Controls",
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50, 600,
                                 450, nullptr, nullptr, nullptr, nullptr);
        platform::Robot::pump();
    }

    void TearDown() override
    {
        notifyHook() = {};
        GuiTest::TearDown();
    }

    HWND control(const char* className, DWORD style, RECT r, int id = 100, DWORD exStyle = 0,
                 const char* text = "")
    {
        return CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, r.left,
                               r.top, r.right - r.left, r.bottom - r.top, parent,
                               reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                               nullptr);
    }

    // Records what the parent is sent, without the mouse's routine messages to it.
    void watchParent(platform::MessageLog& log)
    {
        log.watch(parent);
        for (UINT m : {WM_SETCURSOR, WM_MOUSEACTIVATE, WM_PARENTNOTIFY, WM_NCHITTEST, WM_PAINT,
                       WM_ERASEBKGND, WM_NCPAINT, WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT,
                       WM_CTLCOLORBTN, WM_CTLCOLORSCROLLBAR, WM_GETFONT, WM_KILLFOCUS, WM_SETFOCUS,
                       WM_NCACTIVATE, WM_ACTIVATE, WM_MOUSEMOVE, WM_TIMER})
            log.ignore(m);
    }

    // The pixel of the parent's surface at a point of a control's client area.
    static COLORREF pixelOf(HWND hwnd, int x, int y)
    {
        platform::Robot::pump();
        return clientPixel(hwnd, x, y);
    }

    // The ink in a rectangle of a control's client area: dark pixels, and pixels that are
    // neither dark nor the background (grey text).
    struct Ink {
        int dark = 0;
        int grey = 0;
    };
    static Ink inkIn(HWND hwnd, const RECT& r, COLORREF background)
    {
        platform::Robot::pump();
        Ink ink;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                COLORREF c = clientPixel(hwnd, x, y);
                if (isDark(c))
                    ++ink.dark;
                else if (c != background)
                    ++ink.grey;
            }
        return ink;
    }

    // A control's text turns grey when it is disabled, and dark again when it is enabled.
    static void expectGreyWhileDisabled(HWND hwnd, const RECT& text, COLORREF background)
    {
        EXPECT_GT(inkIn(hwnd, text, background).dark, 5) << "enabled";
        EnableWindow(hwnd, FALSE);
        Ink disabled = inkIn(hwnd, text, background);
        EXPECT_EQ(disabled.dark, 0) << "disabled";
        EXPECT_GT(disabled.grey, 5) << "disabled";
        EnableWindow(hwnd, TRUE);
        EXPECT_GT(inkIn(hwnd, text, background).dark, 5) << "enabled again";
    }

    HWND parent = nullptr;
};

}  // namespace kez::test
