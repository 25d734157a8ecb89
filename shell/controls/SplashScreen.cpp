/*
 * Runs a splash window whose timer decides how long it lives. show creates the window, and the
 * static windowProc reaches the object through g_shown, so one splash object at a time is served.
 * The first timer tick sets done_, which releases the message loop in waitAndClose; the third
 * closes the window even if nobody waits. The destructor goes through waitAndClose before it
 * deletes the bitmap and palette, because paint needs both while the window is up.
 */
#include "shell/controls/SplashScreen.h"

#include "platform/framework/WinApp.h"
#include "platform/gui/Messages.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Window.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

constexpr char kSplashClass[] = "splash";
int g_edition = 0;
SplashScreen* g_shown = nullptr;  // the object whose window is up

}  // namespace

int splashEdition() { return g_edition; }

SplashScreen::SplashScreen(HINSTANCE module) : module_(module)
{
    bitmap_ = LoadBitmapA(module, "Splash");
    BITMAP info{};
    // If the bitmap cannot be loaded, width and height stay 0.
    if (bitmap_ && GetObjectA(bitmap_, sizeof info, &info)) {
        width_ = info.bmWidth;
        height_ = info.bmHeight;
    }
    HDC screen = GetDC(nullptr);
    palette_ = CreateHalftonePalette(screen);
    ReleaseDC(nullptr, screen);
}

SplashScreen::~SplashScreen()
{
    waitAndClose();
    if (bitmap_)
        DeleteObject(bitmap_);
    if (palette_)
        DeleteObject(palette_);
}

void SplashScreen::show(int edition)
{
    g_edition = edition;
    WNDCLASSA existing{};
    // The class stays registered for the life of the process, and registering it twice would fail,
    // so a later show reuses it.
    if (!GetClassInfoA(AfxGetInstanceHandle(), kSplashClass, &existing)) {
        WNDCLASSA wc{};
        wc.style = CS_BYTEALIGNCLIENT;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.lpszClassName = kSplashClass;
        if (!RegisterClassA(&wc)) {
            done_ = true;
            return;
        }
    }
    // Half the screen less half the bitmap centres the window: 1024 wide with a 400 wide bitmap
    // gives x = 512 - 200 = 312.
    int screenWidth = GetSystemMetrics(SM_CXFULLSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYFULLSCREEN);
    int x = screenWidth / 2 - width_ / 2;
    int y = screenHeight / 2 - height_ / 2;
    // Set before the window is created so that messages sent during creation already find the
    // object.
    g_shown = this;
    hwnd_ = CreateWindowExA(WS_EX_TOPMOST, kSplashClass, "", WS_POPUP | WS_VISIBLE, x, y, width_,
                            height_, nullptr, nullptr, AfxGetInstanceHandle(), nullptr);
    if (!hwnd_) {
        g_shown = nullptr;
        return;
    }
    // Paints at once, without waiting for a message loop to run.
    UpdateWindow(hwnd_);
    SetTimer(hwnd_, kTimerId, kTickMs, nullptr);
}

bool SplashScreen::close()
{
    if (!hwnd_)
        return false;
    HWND hwnd = hwnd_;
    // Clearing the handle before DestroyWindow makes a nested close return false, and also ends
    // the loop in waitAndClose.
    hwnd_ = nullptr;
    KillTimer(hwnd, kTimerId);
    DestroyWindow(hwnd);
    if (g_shown == this)
        g_shown = nullptr;
    return true;
}

void SplashScreen::waitAndClose()
{
    if (!hwnd_)
        return;
    MSG msg;
    // The loop also ends when the window has been closed meanwhile, or when GetMessageA reports
    // WM_QUIT (0) or an error (-1).
    while (!done_ && hwnd_ && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    close();
}

void SplashScreen::paint(HDC dc)
{
    HPALETTE oldPalette = SelectPalette(dc, palette_, TRUE);
    RealizePalette(dc);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap_);
    BitBlt(dc, 0, 0, width_, height_, source, 0, 0, SRCCOPY);
    // The bitmap must leave the memory context before the destructor can delete it.
    SelectObject(source, old);
    DeleteDC(source);
    if (g_edition == 0) {
        ProgramSession* session = programSession();
        std::string text = "Version " + (session ? session->version() : std::string());
        bool wide = GetSystemMetrics(SM_CXSCREEN) >= 1024;
        HFONT font = CreateFontA(0, 0, 0, 0, 900, TRUE, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Verdana");
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        // The text position is fixed for two screen sizes, not computed from the bitmap: (355,
        // 228) from 1024 pixels wide, else (290, 182).
        TextOutA(dc, wide ? 355 : 290, wide ? 228 : 182, text.c_str(), static_cast<int>(text.size()));
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    SelectPalette(dc, oldPalette, TRUE);
}

LRESULT SplashScreen::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    SplashScreen* splash = g_shown;
    switch (message) {
    case WM_PAINT:
        if (splash) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            splash->paint(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        break;
    case WM_TIMER:
        if (splash && wParam == kTimerId) {
            splash->done_ = true;
            // The ticks come at about 4, 8 and 12 seconds; close then kills the timer, so the
            // count stops at 3.
            if (++splash->ticks_ >= kTicksShown)
                splash->close();
            return 0;
        }
        break;
    case WM_ACTIVATEAPP:
        if (ProgramSession* session = programSession())
            session->setActive(wParam != 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace kez
