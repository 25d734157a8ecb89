#pragma once
// What the window-system tests share: a fixture that freezes the clock and the screen size,
// registers window classes and undoes all of it (windows destroyed, classes unregistered), a
// window class whose procedure is DefWindowProc, and the sequence check.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gui/MessageLog.h"
#include "platform/gui/Robot.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Window.h"
#include "platform/os/Clock.h"

namespace kez::test {

inline constexpr char kTestClass[] = "KezTestWindow";

inline LRESULT testWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Clock::setManual(1'000'000, 1'000'000'000);
        platform::Screen::setSize(1024, 768);
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = testWindowProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kTestClass;
        registerClass(wc);
    }

    void TearDown() override
    {
        for (HWND hwnd : platform::topLevelWindows())
            DestroyWindow(hwnd);
        platform::Robot::pump();
        platform::Robot::onModal({});
        for (const std::string& name : classes_)
            UnregisterClassA(name.c_str(), nullptr);
        classes_.clear();
    }

    // Registers a window class for the test; the fixture unregisters it at the end.
    ATOM registerClass(const WNDCLASSA& wc)
    {
        ATOM atom = RegisterClassA(&wc);
        if (atom)
            classes_.push_back(wc.lpszClassName);
        return atom;
    }

    HWND topLevel(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, const char* name = "Test",
                  RECT r = {100, 100, 500, 400})
    {
        return CreateWindowExA(0, kTestClass, name, style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    }

    HWND child(HWND parent, int id, RECT r, DWORD style = WS_CHILD | WS_VISIBLE)
    {
        return CreateWindowExA(0, kTestClass, "", style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent,
                               reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr,
                               nullptr);
    }

private:
    std::vector<std::string> classes_;
};

// The colour of a client pixel of a window, read from its surface.
inline COLORREF clientPixel(HWND hwnd, int x, int y)
{
    HDC hdc = GetDC(hwnd);
    COLORREF c = GetPixel(hdc, x, y);
    ReleaseDC(hwnd, hdc);
    return c;
}

}  // namespace kez::test

#define EXPECT_SEQUENCE(log, table, context) EXPECT_EQ((log).check(table, context), "")
