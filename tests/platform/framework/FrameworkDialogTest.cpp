// Framework dialogs: data exchange both ways with a field that does not parse, the modal loop's
// idle messages, EndDialog leaving the window until the handler returns, and a modeless dialog
// that destroys itself.

#include <string>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/WinApp.h"
#include "tests/platform/controls/ControlTestSupport.h"

using namespace kez::test;
using platform::kButtonAtom;

namespace {

// The ids also show up in expected text: the 11 in "focus on 11" is kCopies.
constexpr int kName = 10;
constexpr int kCopies = 11;
constexpr int kColour = 12;
// The three ids must be consecutive, 13 to 15: Medium is written as kSizeSmall + 1, and
// CheckRadioButton works on the whole range.
constexpr int kSizeSmall = 13;  // the first of three radio buttons
constexpr int kSizeLarge = 15;

// A text field: the tests need only its text, which DefWindowProc keeps.
platform::DialogItemTemplate field(int id, short y)
{
    // The class atom 0 is only a placeholder; the class name set next decides what window is
    // created.
    platform::DialogItemTemplate t = item(0, WS_TABSTOP | WS_BORDER, id, 60, y, 80, 12);
    t.className = kTestClass;
    return t;
}

platform::DialogTemplate orderForm()
{
    // WS_GROUP on Small opens the radio group and WS_GROUP on OK closes it. DDX_Radio counts the
    // buttons between the two, so moving either flag changes what the index means.
    return dialogTemplate({
        field(kName, 10),
        field(kCopies, 25),
        item(kButtonAtom, BS_AUTOCHECKBOX | WS_TABSTOP, kColour, 10, 40, 80, 10, "Colour"),
        item(kButtonAtom, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kSizeSmall, 10, 55, 50, 10, "Small"),
        item(kButtonAtom, BS_AUTORADIOBUTTON, kSizeSmall + 1, 60, 55, 50, 10, "Medium"),
        item(kButtonAtom, BS_AUTORADIOBUTTON, kSizeLarge, 110, 55, 50, 10, "Large"),
        item(kButtonAtom, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, IDOK, 10, 90, 50, 14, "OK"),
        item(kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 70, 90, 50, 14, "Cancel"),
    });
}

class BoxApp : public CWinApp {
public:
    BoxApp() : CWinApp("DialogTest") {}
    // Message boxes of the framework come through here, so a test can run without anybody to close
    // them and compare the texts afterwards.
    int DoMessageBox(const char* prompt, UINT, UINT) override
    {
        boxes.emplace_back(prompt);
        return IDOK;
    }
    std::vector<std::string> boxes;
};

class OrderDialog : public CDialog {
public:
    // The template is set in memory, so DoModal needs no dialog resource.
    OrderDialog() { SetTemplate(orderForm()); }
    CString name = "Smith";
    int copies = 2;
    int colour = 1;
    // Index within the radio group, counted from 0: 1 is Medium.
    int size = 1;
    CButton colourBox;
    bool windowStayedForHandler = false;

    void OnOK() override
    {
        // The base class reads the fields and ends the dialog only if all of them parse. After a
        // refused attempt m_bEnded is still false, so the flag below becomes true only with the
        // accepted one.
        CDialog::OnOK();
        // The dialog has ended, but the window is there until this handler returns.
        windowStayedForHandler = m_bEnded && ::IsWindow(m_hWnd);
    }

protected:
    // One function serves both directions; the exchange object says whether members go to controls
    // or come back. kColour is used twice: DDX_Control attaches colourBox to the window, and
    // DDX_Check carries its state as 0 or 1.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, kColour, colourBox);
        DDX_Text(dx, kName, name);
        DDX_Text(dx, kCopies, copies);
        DDX_Check(dx, kColour, colour);
        DDX_Radio(dx, kSizeSmall, size);
    }
};

class FrameworkDialogTest : public GuiTest {
protected:
    void TearDown() override
    {
        // Drops a handler whose captured locals have gone out of scope with the test.
        platform::ModalLoops::setHandler({});
        GuiTest::TearDown();
    }
    static std::string text(HWND dialog, int id)
    {
        char buffer[64] = {};
        GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    BoxApp app;
};

TEST_F(FrameworkDialogTest, DataExchangeFillsTheControlsAndReadsThemBackUntilEveryFieldParses)
{
    OrderDialog dialog;
    std::vector<std::string> steps;
    platform::ModalLoops::setHandler([&](HWND window) {
        // A failed ASSERT leaves only this lambda; the test itself goes on after DoModal.
        ASSERT_EQ(window, dialog.m_hWnd);
        // Filled from the members by OnInitDialog.
        EXPECT_EQ(text(window, kName), "Smith");
        EXPECT_EQ(text(window, kCopies), "2");
        EXPECT_EQ(IsDlgButtonChecked(window, kColour), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(window, kSizeSmall + 1), BST_CHECKED);
        EXPECT_EQ(CWnd::FromHandlePermanent(GetDlgItem(window, kColour)), &dialog.colourBox);

        SetDlgItemTextA(window, kName, "Jones");
        dialog.colourBox.SetCheck(0);
        CheckRadioButton(window, kSizeSmall, kSizeLarge, kSizeLarge);
        // No leading number, nothing at all, a value too large for a 32-bit int, and a number with
        // blanks around it, which is the one that parses.
        const char* const copies[] = {"x12", "", "99999999999", " 42 "};
        for (const char* typed : copies) {
            SetDlgItemTextA(window, kCopies, typed);
            // SendMessage returns after OnOK has finished, so m_bEnded and the focus can be read
            // at once. The accepted attempt must be the last, as the dialog has then ended.
            SendMessageA(window, WM_COMMAND, IDOK, 0);
            steps.push_back(std::string(typed) + (dialog.m_bEnded ? ": ended" : ": open, focus on ") +
                            (dialog.m_bEnded ? "" : std::to_string(GetDlgCtrlID(GetFocus()))));
        }
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);

    const std::vector<std::string> expected = {"x12: open, focus on 11", ": open, focus on 11",
                                               "99999999999: open, focus on 11", " 42 : ended"};
    EXPECT_EQ(steps, expected);
    // One box for each of the three refused texts and none for " 42 ".
    EXPECT_EQ(app.boxes, std::vector<std::string>(3, fw::kParseIntMessage));
    EXPECT_EQ(dialog.name, "Jones");
    EXPECT_EQ(dialog.copies, 42);
    EXPECT_EQ(dialog.colour, 0);
    // Large is 15 and the group starts at 13, hence index 2.
    EXPECT_EQ(dialog.size, 2);
    EXPECT_TRUE(dialog.windowStayedForHandler);
    EXPECT_EQ(dialog.m_hWnd, nullptr);  // destroyed when DoModal returned
    EXPECT_EQ(dialog.colourBox.m_hWnd, nullptr);
}

TEST_F(FrameworkDialogTest, CancelReadsNothingAndAModalLoopWithoutAnAnswerCancels)
{
    OrderDialog dialog;
    platform::ModalLoops::setHandler([&](HWND window) {
        // This text would bring up the parse message if Cancel read the fields; no box and an
        // unchanged 2 show that it does not.
        SetDlgItemTextA(window, kCopies, "not a number");
        SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.copies, 2);
    EXPECT_TRUE(app.boxes.empty());

    platform::ModalLoops::setHandler({});
    OrderDialog unanswered;
    EXPECT_EQ(unanswered.DoModal(), IDCANCEL);  // headless: nobody to answer
}

// Records the idle messages of its modal loop, as a dialog with bars updates them.
class IdleDialog : public CDialog {
public:
    std::vector<LPARAM> kicks;
    // A nonzero result asks for another idle pass with the next count. Passes 0, 1 and 2 return
    // TRUE and pass 3 returns FALSE, so at least four are recorded.
    LRESULT OnKickIdle(WPARAM, LPARAM count)
    {
        kicks.push_back(count);
        return count < 3;  // more idle time for the first passes
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(IdleDialog, CDialog)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

class OwnerFrame : public CWnd {
public:
    std::vector<std::pair<WPARAM, HWND>> enterIdle;
    void OnEnterIdle(UINT why, CWnd* who) override { enterIdle.emplace_back(why, who->GetSafeHwnd()); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OwnerFrame, CWnd)
    ON_WM_ENTERIDLE()
END_MESSAGE_MAP()

TEST_F(FrameworkDialogTest, ModalLoopKicksIdleAndDisablesItsOwnerWhileItRuns)
{
    OwnerFrame owner;
    ASSERT_TRUE(owner.CreateEx(0, kTestClass, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               CRect(0, 0, 300, 200), nullptr, 0));
    IdleDialog dialog;
    dialog.InitModalIndirect(dialogTemplate({item(kButtonAtom, BS_PUSHBUTTON, IDOK, 10, 10, 50, 14, "OK")}),
                             &owner);
    bool ownerDisabled = false;
    platform::ModalLoops::setHandler([&](HWND window) {
        // Has to be read inside the loop, because the owner is enabled again by the time DoModal
        // returns.
        ownerDisabled = !owner.IsWindowEnabled();
        ::SendMessageA(window, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    // Guards begin() + 4 below; further kicks may follow and are not compared.
    ASSERT_GE(dialog.kicks.size(), 4u);
    EXPECT_EQ(std::vector<LPARAM>(dialog.kicks.begin(), dialog.kicks.begin() + 4),
              (std::vector<LPARAM>{0, 1, 2, 3}));
    ASSERT_FALSE(owner.enterIdle.empty());
    EXPECT_EQ(owner.enterIdle.front().first, MSGF_DIALOGBOX);
    owner.DestroyWindow();
}

// A dialog that may place itself while it initialises.
class PlacedDialog : public CDialog {
public:
    BOOL OnInitDialog() override
    {
        // Moves the window before the base class initialises; SWP_NOSIZE makes the two zero sizes
        // count for nothing.
        if (place)
            SetWindowPos(nullptr, 7, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return CDialog::OnInitDialog();
    }
    bool place = false;
};

TEST_F(FrameworkDialogTest, AModalDialogOpensCentredOverItsOwnerUnlessItPlacedItself)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, kTestClass, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               CRect(100, 50, 500, 350), nullptr, 0));
    for (bool place : {false, true}) {
        PlacedDialog dialog;
        dialog.place = place;
        dialog.InitModalIndirect(
            dialogTemplate({item(kButtonAtom, BS_PUSHBUTTON, IDOK, 10, 10, 50, 14, "OK")}), &owner);
        // Filled by the handler while the dialog is open, since its window is gone after DoModal.
        CRect shown;
        platform::ModalLoops::setHandler([&](HWND window) {
            ::GetWindowRect(window, &shown);
            ::SendMessageA(window, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        if (place) {
            EXPECT_EQ(shown.TopLeft(), CPoint(7, 9));
        } else {
            // The owner spans 100 to 500 and 50 to 350, so both centres are at (300, 200).
            EXPECT_EQ(shown.CenterPoint(), CRect(100, 50, 500, 350).CenterPoint());
        }
    }
    owner.DestroyWindow();
}

// A dialog without a parent opened from within another modal dialog (the terms from the about
// box) belongs to that dialog, which is active again when it closes.
TEST_F(FrameworkDialogTest, AParentlessDialogFromWithinAModalDialogBelongsToIt)
{
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, kTestClass, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              CRect(0, 0, 300, 200), nullptr, 0));
    // With a main window set, the inner dialog has another candidate for its owner; the test
    // requires the outer dialog instead.
    app.m_pMainWnd = &main;
    const platform::DialogTemplate t =
        dialogTemplate({item(kButtonAtom, BS_PUSHBUTTON, IDOK, 10, 10, 50, 14, "OK")});
    CDialog outer;
    CDialog inner;
    outer.InitModalIndirect(t, nullptr);
    inner.InitModalIndirect(t, nullptr);
    HWND outerWindow = nullptr;
    HWND innerOwner = nullptr;
    HWND activeAfterInner = nullptr;
    // Runs twice, nested: the first call is for the outer dialog and opens the inner one, whose
    // loop enters the second branch. outerWindow must be stored before inner.DoModal, or the
    // nested call would take the first branch again.
    platform::ModalLoops::setHandler([&](HWND window) {
        if (!outerWindow) {
            outerWindow = window;
            EXPECT_EQ(inner.DoModal(), IDOK);
            activeAfterInner = ::GetActiveWindow();
            ::SendMessageA(window, WM_COMMAND, IDOK, 0);
        } else {
            innerOwner = ::GetWindow(window, GW_OWNER);
            ::SendMessageA(window, WM_COMMAND, IDOK, 0);
        }
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(innerOwner, outerWindow);
    EXPECT_EQ(activeAfterInner, outerWindow);
    // The application object belongs to the fixture and outlives the local main window, so the
    // pointer is cleared first.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

// A modeless dialog that goes away by itself, as a tool window does.
class ToolDialog : public CDialog {
public:
    // The flag must outlive the dialog, which writes to it just before deleting itself.
    explicit ToolDialog(bool* deleted) : deleted_(deleted) {}
    // A modeless dialog has no modal loop to end, so closing means destroying the window; that
    // leads on to PostNcDestroy.
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override
    {
        *deleted_ = true;
        // Works only for an object made with new, and no member may be touched after this.
        delete this;
    }

private:
    bool* deleted_;
};

TEST_F(FrameworkDialogTest, ModelessDialogIsOwnedByTheMainWindowAndCanDeleteItself)
{
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, kTestClass, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              CRect(0, 0, 300, 200), nullptr, 0));
    app.m_pMainWnd = &main;
    bool deleted = false;
    auto* dialog = new ToolDialog(&deleted);
    platform::DialogTemplate t = dialogTemplate({item(kButtonAtom, BS_PUSHBUTTON, IDCANCEL, 10, 10, 50, 14, "Close")});
    // Without this style the modeless dialog would be created hidden.
    t.style |= WS_VISIBLE;
    ASSERT_TRUE(dialog->CreateIndirect(t, nullptr));
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(::GetWindow(dialog->m_hWnd, GW_OWNER), main.m_hWnd);
    // Unlike a modal dialog, this one leaves its owner enabled.
    EXPECT_TRUE(main.IsWindowEnabled());

    // Escape reaches the dialog's keyboard through the application's PreTranslateMessage.
    MSG escape{::GetDlgItem(dialog->m_hWnd, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}, 0};
    // The key is aimed at the Close button, a child of the dialog. Translated to IDCANCEL, it ends
    // in OnCancel and so in the deletion.
    EXPECT_TRUE(app.PreTranslateMessage(&escape));
    platform::Robot::pump();
    // The dialog pointer dangles from here on, so only the flag is read.
    EXPECT_TRUE(deleted);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

}  // namespace
