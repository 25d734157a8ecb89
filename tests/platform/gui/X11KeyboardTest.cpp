// The keyboard on an X server (an Xvfb of the test's own): a modifier let go where no window of
// ours heard it is not held down for every later shortcut. The keys come from a second client
// through the server's test extension, as a user's (or xdotool's) come.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include "platform/gui/Display.h"
#include "platform/gui/Input.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"
#include "tests/support/ScopedEnvironment.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr char kClass[] = "KezX11KeyboardTest";

LRESULT plainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool keyHeld(int virtualKey) { return GetKeyState(virtualKey) < 0; }

class X11Keyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access("/usr/bin/Xvfb", X_OK) != 0)
            GTEST_SKIP() << "Xvfb is not installed";
        int numbers[2];
        ASSERT_EQ(::pipe2(numbers, O_CLOEXEC), 0);
        server_ = ::fork();
        ASSERT_GE(server_, 0);
        if (server_ == 0) {
            // The server writes its display number to the descriptor it is given.
            ::dup2(numbers[1], 3);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
                    "800x600x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(numbers[1]);
        std::string number;
        char c;
        while (::read(numbers[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(numbers[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
        const std::string display = ":" + number;
        display_.emplace("DISPLAY", display);
        ASSERT_TRUE(platform::Display::start({}));
        peer_ = XOpenDisplay(display.c_str());
        ASSERT_NE(peer_, nullptr);
        WNDCLASSA wc{};
        wc.lpfnWndProc = plainWindowProc;
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
    }

    void TearDown() override
    {
        for (HWND hwnd : platform::topLevelWindows())
            DestroyWindow(hwnd);
        platform::Robot::pump();
        UnregisterClassA(kClass, nullptr);
        platform::Display::stop();
        if (peer_)
            XCloseDisplay(peer_);
        display_.reset();
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }

    HWND window(HWND owner, DWORD style)
    {
        return CreateWindowExA(0, kClass, "Keys", style | WS_CAPTION | WS_VISIBLE, 50, 50, 300, 200,
                               owner, nullptr, nullptr, nullptr);
    }

    // Pumps the program's messages until `done` holds, for 5 seconds at most.
    template <typename Done>
    bool pumpUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            platform::Robot::pump();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Activates a window and waits until the server gives it the keyboard; answers its X window.
    ::Window focusOn(HWND hwnd, ::Window before)
    {
        SetActiveWindow(hwnd);
        ::Window focus = 0;
        pumpUntil([&] {
            int revert;
            XGetInputFocus(peer_, &focus, &revert);
            return focus != None && focus != PointerRoot && focus != before &&
                   focus != DefaultRootWindow(peer_);
        });
        return focus;
    }

    // A key pressed or released by the second client; the server has sent it on when this returns.
    void peerKey(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(peer_, XKeysymToKeycode(peer_, symbol), down, CurrentTime);
        XSync(peer_, False);
    }

    pid_t server_ = -1;
    std::optional<kez::test::ScopedEnvironment> display_;
    Display* peer_ = nullptr;
};

TEST_F(X11Keyboard, AltLetGoOverAWindowThatClosedMeanwhileIsLetGo)
{
    // Alt held in a dialog; it is let go after the program closed the dialog but before the
    // server heard of it, so the release is addressed to the dialog's X window.
    HWND main = window(nullptr, WS_OVERLAPPED);
    ::Window mainX = focusOn(main, 0);
    HWND dialog = window(main, WS_POPUP);
    ::Window dialogX = focusOn(dialog, mainX);
    ASSERT_NE(dialogX, mainX);
    peerKey(XK_Alt_L, true);
    ASSERT_TRUE(pumpUntil([] { return keyHeld(VK_MENU); }));
    peerKey(XK_Alt_L, false);
    DestroyWindow(dialog);
    EXPECT_TRUE(pumpUntil([] { return !keyHeld(VK_MENU); })) << "Alt stays down after its release";
}

TEST_F(X11Keyboard, AltLetGoWhileTheKeyboardWasElsewhereIsLetGoAtTheNextKey)
{
    // Alt held in the main window, let go while the keyboard was on the root window for a moment:
    // the next key (Ctrl, for Ctrl+H) finds Alt up.
    HWND main = window(nullptr, WS_OVERLAPPED);
    ::Window mainX = focusOn(main, 0);
    peerKey(XK_Alt_L, true);
    ASSERT_TRUE(pumpUntil([] { return keyHeld(VK_MENU); }));
    XSetInputFocus(peer_, DefaultRootWindow(peer_), RevertToParent, CurrentTime);
    peerKey(XK_Alt_L, false);
    XSetInputFocus(peer_, mainX, RevertToParent, CurrentTime);
    peerKey(XK_Control_L, true);
    ASSERT_TRUE(pumpUntil([] { return keyHeld(VK_CONTROL); }));
    EXPECT_FALSE(keyHeld(VK_MENU)) << "Alt stays down after its release";
    peerKey(XK_Control_L, false);
    EXPECT_TRUE(pumpUntil([] { return !keyHeld(VK_CONTROL); }));
}

}  // namespace
