// The on-screen message box: buttons by type, default button, keys, Help, the owner disabled
// while it shows, and its place as the presenter of platform::showMessageBox.

#include "platform/gui/Input.h"
#include "platform/gui/MessageBoxWindow.h"
#include "platform/os/MessageBox.h"
#include "tests/platform/GuiTestSupport.h"

using namespace platform;
using kez::test::GuiTest;

namespace {

// A message box is shown modally and answered from inside, because showMessageBoxWindow returns
// only when the box has ended. The tests therefore give Robot::onModal a callback first, which
// receives the box, inspects it and clicks or types, and then make the call and check the returned
// button id. What the callback sees is copied into locals, since the box is gone after the call.
// The last test goes through showMessageBox and MessageBoxA with this box set as presenter.
std::vector<std::string> buttonTexts(HWND box)
{
    std::vector<std::string> texts;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        texts.push_back(windowText(child));  // in creation order
    return texts;
}

TEST_F(GuiTest, TheRobotPressesAMessageBoxButtonById)
{
    HWND owner = topLevel();
    Robot::pump();
    bool ownerDisabled = false;
    std::vector<std::string> texts;
    std::string caption;
    Robot::onModal([&](HWND box) {
        // Has to be read while the box is up: by the time the call returns the owner is enabled
        // again, which is checked separately.
        ownerDisabled = !IsWindowEnabled(owner);
        texts = buttonTexts(box);
        caption = windowText(box);
        EXPECT_EQ(className(box), kMessageBoxClass);
        Robot::click(box, IDNO);
    });
    int answer = showMessageBoxWindow(owner, "Save the estimate?", "Estimates",
                                      MB_YESNOCANCEL | MB_ICONQUESTION | MB_HELP, 3030);
    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(texts, (std::vector<std::string>{"&Yes", "&No", "Cancel", "Help"}));
    EXPECT_EQ(caption, "Estimates");
}

struct KeyCase {
    UINT type;
    UINT key;
    int answer;
};

TEST_F(GuiTest, KeysAnswerTheBoxLikeADialog)
{
    // With MB_DEFBUTTON2 the second button of Yes and No is the default, so Enter gives IDNO. A
    // box with OK alone takes Escape as OK. In the Tab row the focus goes from Retry to Cancel,
    // and the Enter added in the loop presses it.
    const KeyCase cases[] = {
        {MB_OKCANCEL, VK_RETURN, IDOK},
        {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
        {MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL},
        {MB_OK, VK_ESCAPE, IDOK},
        {MB_ABORTRETRYIGNORE, 'I', IDIGNORE},
        {MB_RETRYCANCEL, VK_TAB, IDCANCEL},  // Tab moves on; Enter presses the focused one
    };
    for (const auto& c : cases) {
        Robot::onModal([&](HWND) {
            Robot::key(c.key);
            if (c.key == VK_TAB)
                Robot::key(VK_RETURN);
        });
        EXPECT_EQ(showMessageBoxWindow(nullptr, "Text", "Caption", c.type, 0), c.answer)
            << std::hex << c.type << " key " << c.key;
    }
    // With MB_YESNO nothing cancels: Escape does nothing and the box waits (the default
    // answer comes when nobody is left to answer).
    Robot::onModal([](HWND) { Robot::key(VK_ESCAPE); });
    EXPECT_EQ(showMessageBoxWindow(nullptr, "Text", "", MB_YESNO | MB_DEFBUTTON2, 0), IDNO);
}

std::vector<DWORD_PTR> g_helpIds;

LRESULT helpOwner(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The HELPINFO is read while the message is being handled, and its context id is the last
    // argument of showMessageBoxWindow, 3037 in the test below.
    if (message == WM_HELP)
        g_helpIds.push_back(reinterpret_cast<HELPINFO*>(lParam)->dwContextId);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(GuiTest, HelpTellsTheOwnerAndLeavesTheBoxOpen)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = helpOwner;
    wc.lpszClassName = "HelpOwner";
    registerClass(wc);
    HWND owner = CreateWindowA("HelpOwner", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                               nullptr, nullptr, nullptr, nullptr);
    g_helpIds.clear();
    // The second click goes to the same box handle, so an answer of IDOK proves that Help did not
    // end the box.
    Robot::onModal([](HWND box) {
        Robot::click(box, IDHELP);
        Robot::click(box, IDOK);
    });
    EXPECT_EQ(showMessageBoxWindow(owner, "Text", "", MB_OKCANCEL | MB_HELP, 3037), IDOK);
    EXPECT_EQ(g_helpIds, (std::vector<DWORD_PTR>{3037}));
}

TEST_F(GuiTest, TheBoxShowsItsIconAndTextAndHeadlessItTakesTheDefault)
{
    COLORREF iconPixel = 0;
    bool textInked = false;
    Robot::onModal([&](HWND box) {
        HDC hdc = GetDC(box);
        iconPixel = GetPixel(hdc, 11 + 16, 11 + 10);  // inside the red disc of the stop icon
        // Looks for one dark pixel right of the icon and stops at the first column that has one. A
        // red value under 100 counts as ink; the icon's pure red, at 255, would not.
        for (int x = 60; x < 120 && !textInked; ++x)
            for (int y = 11; y < 30; ++y)
                if (GetRValue(GetPixel(hdc, x, y)) < 100)
                    textInked = true;
        ReleaseDC(box, hdc);
    });
    // The robot looks and does not answer: the box ends with its default button.
    EXPECT_EQ(showMessageBoxWindow(nullptr, "Could not load the resources.", "Kez",
                                   MB_RETRYCANCEL | MB_ICONHAND | MB_DEFBUTTON2, 0),
              IDCANCEL);
    EXPECT_EQ(iconPixel, RGB(255, 0, 0));
    EXPECT_TRUE(textInked);
}

TEST_F(GuiTest, AsPresenterTheBoxStillHonoursScriptsAndTheLog)
{
    MessageBoxes::setPresenter(showMessageBoxWindow);
    MessageBoxes::clearLog();
    // The scripted answer serves the first call without a window. The second call finds no script
    // left and shows the box, hence shown is 1 while the log has 2 entries.
    Robot::answerMessageBoxes({IDRETRY});
    EXPECT_EQ(showMessageBox(nullptr, "Insert the disc", "", MB_RETRYCANCEL), IDRETRY);
    int shown = 0;
    Robot::onModal([&](HWND box) {
        ++shown;
        Robot::click(box, IDCANCEL);
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Insert the disc", "Discs", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(MessageBoxes::log().size(), 2u);
    EXPECT_EQ(MessageBoxes::log()[1].answer, IDCANCEL);
    EXPECT_EQ(MessageBoxes::log()[1].caption, "Discs");
    // The presenter is shared by the whole process, so it is taken out again for the tests that
    // follow.
    MessageBoxes::setPresenter({});
}

}  // namespace
