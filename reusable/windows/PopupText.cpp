/*
 * Shows one line of text in a small window driven by two timers. show either displays it at once
 * or starts the show timer; showNow then starts the hide timer if a duration was given. Setting
 * the text changes only the width, so the owner must create the window first and give it a height
 * itself.
 */
#include "reusable/windows/PopupText.h"

#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"

namespace BRReusable::MFCHelpers {

namespace {
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kHideTimer = 2;
}  // namespace

// A stock font belongs to the system, so nothing here deletes it.
PopupText::PopupText() : font_(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))) {}

PopupText::~PopupText()
{
    if (m_hWnd)
        DestroyWindow();
}

bool PopupText::create(int x, int y, CWnd* owner, UINT id)
{
    const char* windowClass = AfxRegisterWndClass(0);
    return CreateEx(WS_EX_TOOLWINDOW, windowClass, "", WS_POPUP | WS_BORDER, x, y, 0, 0,
                    owner ? owner->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))) !=
           FALSE;
}

void PopupText::show(UINT delayMs, UINT durationMs)
{
    if (!m_hWnd)
        return;
    // Kept in a member because showNow may run later, from the timer message.
    duration_ = durationMs;
    if (delayMs)
        SetTimer(kShowTimer, delayMs);
    else
        showNow();
}

void PopupText::showNow()
{
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    ::UpdateWindow(m_hWnd);
    // Windows timers repeat, so this one is stopped after its first tick.
    KillTimer(kShowTimer);
    if (duration_)
        SetTimer(kHideTimer, duration_);
}

void PopupText::hide()
{
    if (!m_hWnd)
        return;
    // Stopping the show timer too keeps a popup that is still waiting from appearing after it was
    // hidden.
    KillTimer(kShowTimer);
    KillTimer(kHideTimer);
    ::ShowWindow(m_hWnd, SW_HIDE);
}

void PopupText::paint()
{
    PAINTSTRUCT ps{};
    // BeginPaint also validates the window; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
    char text[512] = {};
    const int length = GetWindowTextA(m_hWnd, text, sizeof text);
    HGDIOBJ old = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    DrawTextA(dc, text, length, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    EndPaint(m_hWnd, &ps);
}

LRESULT PopupText::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == kShowTimer) {
            showNow();
            return 0;
        }
        if (wParam == kHideTimer) {
            hide();
            return 0;
        }
        break;
    case WM_PAINT:
        paint();
        return 0;
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        const std::string value = text ? text : "";
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = SelectObject(dc, font_);
        SIZE size{};
        GetTextExtentPoint32A(dc, value.c_str(), static_cast<int>(value.size()), &size);
        SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        // Text 100 pixels wide gives a window 108 wide; the height is kept.
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx + 2 * kMarginX, window.bottom - window.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The message must still go on to the base class, so that the text is stored for paint to
        // read back.
        break;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace BRReusable::MFCHelpers
