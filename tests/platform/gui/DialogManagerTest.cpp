// The dialog manager: the tab order, the default push button and Enter and Escape, mnemonics,
// the WM_INITDIALOG focus rule, dialog units, help ids, and modal dialogs inside modal dialogs.

#include "platform/gui/Modal.h"
#include "tests/platform/controls/ControlTestSupport.h"

using namespace platform;
using namespace kez::test;

namespace {

constexpr int kName = 20;
constexpr int kAgree = 21;
constexpr int kDisabled = 22;
constexpr int kNoTab = 23;
constexpr int kApply = 24;
constexpr int kLabel = 25;

// The order of the items is the tab order. The label stands directly before the name box so that
// its mnemonic leads there, and the disabled box and the one without WS_TABSTOP lie between the
// tab stops to show that Tab passes over them.
DialogTemplate form()
{
    return dialogTemplate({
        item(kStaticAtom, SS_LEFT, kLabel, 10, 10, 40, 10, "&Name:"),
        item(kButtonAtom, BS_AUTOCHECKBOX | WS_TABSTOP, kName, 60, 10, 80, 10, "Name box"),
        item(kButtonAtom, BS_AUTOCHECKBOX | WS_TABSTOP, kAgree, 10, 25, 80, 10, "&Agree"),
        item(kButtonAtom, BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED, kDisabled, 10, 40, 80, 10, "Off"),
        item(kButtonAtom, BS_AUTOCHECKBOX, kNoTab, 10, 55, 80, 10, "No tab"),
        item(kButtonAtom, BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 10, 90, 50, 14, "OK"),
        item(kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 70, 90, 50, 14, "Cancel"),
        item(kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, kApply, 130, 90, 50, 14, "A&pply"),
    });
}

// The button type is a number in the low style bits, not a flag, so the whole field is masked out
// and compared.
bool looksDefault(HWND dialog, int id)
{
    return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

TEST_F(DialogTest, TabAndShiftTabVisitTheTabStopsThatCanTakeTheFocus)
{
    HWND dialog = modeless(form());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(focusedId(), kName);  // WM_INITDIALOG answered TRUE: the first tab stop
    // From the name box past the disabled box and the one without a tab stop, then round from the
    // last button to the first control. The walk ends on kAgree, where the backward one starts.
    const int forward[] = {kAgree, IDOK, IDCANCEL, kApply, kName, kAgree};
    for (int id : forward) {
        Robot::key(VK_TAB);
        EXPECT_EQ(focusedId(), id);
    }
    const int backward[] = {kName, kApply, IDCANCEL};
    for (int id : backward) {
        Robot::key(VK_TAB, Robot::kShift);
        EXPECT_EQ(focusedId(), id);
    }
}

TEST_F(DialogTest, EnterPressesTheFocusedPushButtonElseTheDefaultOneAndEscapeCancels)
{
    HWND dialog = modeless(form());
    // One situation: the control with the focus, the key pressed, and the button that should send
    // its command. The last row shows that Escape ignores the default button: OK keeps the frame
    // but Cancel is sent.
    struct Case {
        int focus;
        UINT key;
        int command;
        int looksDefault;  // the button with the default frame while the focus is there
    } cases[] = {
        {kAgree, VK_RETURN, IDOK, IDOK},
        {kApply, VK_RETURN, kApply, kApply},
        {IDCANCEL, VK_RETURN, IDCANCEL, IDCANCEL},
        {kAgree, VK_ESCAPE, IDCANCEL, IDOK},
    };
    for (const Case& c : cases) {
        // TRUE says that wParam is the window of a control rather than a direction. Asking the
        // dialog to move the focus lets it update the default frame as well.
        SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, c.focus)), TRUE);
        Robot::pump();
        EXPECT_TRUE(looksDefault(dialog, c.looksDefault)) << c.focus;
        // Exactly one of the three buttons may carry the default frame at a time.
        for (int other : {IDOK, IDCANCEL, kApply}) {
            if (other != c.looksDefault) {
                EXPECT_FALSE(looksDefault(dialog, other)) << c.focus << " " << other;
            }
        }
        // Moving the focus may have recorded something, and the count below is about the key
        // alone.
        recording.commands.clear();
        Robot::key(c.key);
        ASSERT_EQ(recording.commands.size(), 1u) << c.focus;
        EXPECT_EQ(recording.commands[0].first, c.command) << c.focus;
    }
    // DM_SETDEFID moves the default: Enter outside push buttons now presses Apply.
    SendMessageA(dialog, DM_SETDEFID, kApply, 0);
    // The check box is no push button, so Enter there goes to whichever button is the default.
    SetFocus(GetDlgItem(dialog, kAgree));
    Robot::pump();
    // The id is in the low word; the high word holds the mark that a default exists.
    EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), kApply);
    EXPECT_TRUE(looksDefault(dialog, kApply));
    EXPECT_FALSE(looksDefault(dialog, IDOK));
    recording.commands.clear();
    Robot::key(VK_RETURN);
    ASSERT_EQ(recording.commands.size(), 1u);
    EXPECT_EQ(recording.commands[0].first, kApply);
}

// A multiline text that takes Enter (a note's text) keeps its lines, but Tab and Shift+Tab
// still move between the controls and Escape still cancels, as on Windows.
TEST_F(DialogTest, AMultilineTextTakesEnterButTabMovesOnAndEscapeCancels)
{
    constexpr int kText = 30;
    HWND dialog = modeless(dialogTemplate({
        item(kEditAtom, ES_MULTILINE | ES_WANTRETURN | WS_BORDER | WS_TABSTOP, kText, 10, 10, 100, 40, ""),
        item(kButtonAtom, BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 10, 90, 50, 14, "OK"),
        item(kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 70, 90, 50, 14, "Cancel"),
    }));
    ASSERT_EQ(focusedId(), kText);
    Robot::type("a");
    Robot::key(VK_RETURN);
    Robot::type("b");
    char text[16] = "";
    GetDlgItemTextA(dialog, kText, text, sizeof text);
    // Enter put a line break into the text as the pair \r\n. The button with the default frame did
    // not take the key.
    EXPECT_STREQ(text, "a\r\nb");
    // Typing makes the edit control notify its parent, so the list needn't be empty; what matters
    // is that no entry comes from a button.
    for (const auto& [id, code] : recording.commands)
        EXPECT_EQ(id, kText) << "only the text's notifications, no button pressed";
    Robot::key(VK_TAB);
    EXPECT_EQ(focusedId(), IDOK);
    Robot::key(VK_TAB, Robot::kShift);
    EXPECT_EQ(focusedId(), kText);
    // The text is the first tab stop, so going back from it wraps round to the last, Cancel.
    Robot::key(VK_TAB, Robot::kShift);
    EXPECT_EQ(focusedId(), IDCANCEL);
    Robot::key(VK_TAB);
    ASSERT_EQ(focusedId(), kText);
    // The typing above left notifications in the list, which would spoil the count for Escape.
    recording.commands.clear();
    Robot::key(VK_ESCAPE);
    ASSERT_EQ(recording.commands.size(), 1u);
    EXPECT_EQ(recording.commands[0].first, IDCANCEL);
}

TEST_F(DialogTest, MnemonicsPressButtonsAndLabelsLeadToTheNextControl)
{
    HWND dialog = modeless(form());
    SetFocus(GetDlgItem(dialog, IDOK));
    Robot::pump();
    // For a check box the mnemonic acts as a click: it toggles the box.
    Robot::key('A', Robot::kAlt);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kAgree), BST_CHECKED);
    // A label can't take the focus, so it goes to the next control, the name box. That box is not
    // clicked, which is why it stays unchecked.
    Robot::key('N', Robot::kAlt);
    EXPECT_EQ(focusedId(), kName);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kName), BST_UNCHECKED);
    // Without Alt a letter works too while the focus is on a control that takes no characters.
    recording.commands.clear();
    Robot::type("p");
    ASSERT_FALSE(recording.commands.empty());
    // The focus is on the name box, so the plain letter is looked up as a mnemonic and finds
    // "A&pply".
    EXPECT_EQ(recording.commands.back().first, kApply);
}

TEST_F(DialogTest, InitDialogAnsweringFalseKeepsTheFocusTheProcedureChose)
{
    // FALSE from WM_INITDIALOG means that the procedure has set the focus itself. Had it answered
    // TRUE, the dialog would have moved the focus to the first tab stop.
    recording.initDialogAnswer = FALSE;
    recording.focusOnInit = kApply;
    HWND dialog = modeless(form());
    EXPECT_EQ(focusedId(), kApply);
    // The default frame follows the focus to a push button even when the dialog did not choose
    // that focus.
    EXPECT_TRUE(looksDefault(dialog, kApply));
}

TEST_F(DialogTest, DialogUnitsComeFromTheDialogFontAndHelpIdsFromTheTemplateNumber)
{
    DialogTemplate t = form();
    // The last argument is the template's number. 136 ends up in the help id as an offset from
    // kDialogHelpIdBase, and 0, used for the second dialog, leaves the help id at 0.
    HWND dialog = createDialogFromTemplate(nullptr, t, nullptr, recordingDialogProc, 0, 136);
    ASSERT_TRUE(dialog);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    SIZE units = dialogBaseUnits(font);
    EXPECT_GT(units.cx, 3);
    EXPECT_GT(units.cy, 10);
    RECT mapped{0, 0, t.cx, t.cy};
    MapDialogRect(dialog, &mapped);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, mapped.right);
    EXPECT_EQ(client.bottom, mapped.bottom);
    // A horizontal dialog unit is a quarter of the base width. With a base width of 6, a template
    // 200 units wide gives 200 * 6 / 4 = 300 pixels.
    EXPECT_EQ(mapped.right, MulDiv(t.cx, units.cx, 4));
    // A bigger font makes a bigger dialog from the same template.
    t.pointSize = 12;
    HWND big = createDialogFromTemplate(nullptr, t, nullptr, recordingDialogProc, 0, 0);
    RECT bigClient;
    GetClientRect(big, &bigClient);
    EXPECT_GT(bigClient.right, client.right);
    EXPECT_EQ(GetWindowContextHelpId(dialog), kDialogHelpIdBase + 136);
    EXPECT_EQ(GetWindowContextHelpId(big), 0u);
}

// The outer dialog opens the inner one from its Apply button; each is answered by the robot.
INT_PTR outerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kApply) {
        // The inner dialog runs its own loop inside this message, so the outer one can't end
        // before it. An inner result of 7 makes the outer one return 1007, which shows that both
        // values arrived in order.
        INT_PTR inner = runDialogFromTemplate(nullptr, form(), dialog, recordingDialogProc, 0);
        EndDialog(dialog, 1000 + inner);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    // Messages not dealt with above, WM_INITDIALOG among them, get the same treatment as in the
    // other tests.
    return recordingDialogProc(dialog, message, wParam, lParam);
}

// Put in place by the test once the inner dialog shows. The result 7 is neither IDOK nor IDCANCEL,
// so it can't come from the usual way of closing.
INT_PTR innerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kAgree) {
        EndDialog(dialog, 7);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

TEST_F(DialogTest, AModalDialogInsideAModalDialogDisablesItsOwnerAndReturnsInOrder)
{
    HWND main = topLevel();
    std::vector<HWND> shown;
    std::vector<bool> ownerEnabled;
    // The callback runs once for each modal dialog, the second time nested in the first, so the
    // number of windows seen so far tells outer from inner.
    Robot::onModal([&](HWND dialog) {
        shown.push_back(dialog);
        // Noted while the dialog is up, since the owner is enabled again when it ends.
        ownerEnabled.push_back(IsWindowEnabled(GetWindow(dialog, GW_OWNER)));
        if (shown.size() == 1) {
            Robot::click(dialog, kApply);  // opens the inner dialog, which ends the outer one
        } else {
            // Both dialogs come from the same form, and the recording procedure wouldn't end this
            // one on kAgree. Swapping the procedure has to come before the click.
            SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(innerProc));
            Robot::click(dialog, kAgree);
        }
    });
    INT_PTR result = runDialogFromTemplate(nullptr, form(), main, outerProc, 0);
    EXPECT_EQ(result, 1007);
    // The handles are read by index below, so a missing dialog must stop the test here.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(GetWindow(shown[1], GW_OWNER), nullptr);  // destroyed by now
    EXPECT_EQ(ownerEnabled, (std::vector<bool>{false, false}));
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_FALSE(IsWindow(shown[0]));
    EXPECT_FALSE(IsWindow(shown[1]));
}

TEST_F(DialogTest, DialogKeysWorkInAnOrdinaryWindowThatHostsControls)
{
    HWND host = topLevel();
    HWND first = CreateWindowExA(0, WC_BUTTONA, "First", WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                                 BS_AUTOCHECKBOX, 10, 10, 80, 20, host,
                                 reinterpret_cast<HMENU>(31), nullptr, nullptr);
    CreateWindowExA(0, WC_BUTTONA, "Second", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10,
                    40, 80, 20, host, reinterpret_cast<HMENU>(32), nullptr, nullptr);
    SetFocus(first);
    Robot::pump();
    // The program's loop hands keys to IsDialogMessage; here a modal loop filter stands in.
    MSG msg{};
    // Input::key is used for the press so that the loop below, and not the robot, hands the
    // message on.
    Input::key(VK_TAB, true);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(host, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    // Lets the key go, so that it doesn't count as held down afterwards.
    Input::key(VK_TAB, false);
    Robot::pump();
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 32);
}

}  // namespace
