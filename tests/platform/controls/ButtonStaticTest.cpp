// Buttons and statics: what clicks and keys do to their state and which notifications the parent
// gets in which order, and their drawing in each state.

#include "platform/gdi/SystemMetrics.h"
#include "tests/platform/controls/ControlTestSupport.h"

using namespace platform;
using namespace kez::test;

namespace {

// Each test builds a dialog from the same template in memory, drives it with simulated clicks,
// keys and messages, and compares button state, recorded commands and single pixels with what is
// expected. The fixture's modeless() shows the dialog, routes keys through IsDialogMessageA and
// pumps once. The dialog procedure appends what it receives to the recording, which keeps growing
// for the whole test, so a check on its exact contents has to clear it first or follow the first
// input.
constexpr int kOk = IDOK;
constexpr int kPush = 10;
constexpr int kCheck = 11;
constexpr int kThree = 12;
constexpr int kRadio1 = 13;
constexpr int kRadio2 = 14;
constexpr int kRadio3 = 15;
constexpr int kOwner = 16;
constexpr int kLabel = 17;
constexpr int kIcon = 18;
constexpr int kFrame = 19;

// The order of the items is both the tab order and the grouping. WS_GROUP on kRadio1 opens the
// radio group and WS_GROUP on kOwner ends it, so an item inserted between them joins the group.
// kIcon has no item here; the static test appends it.
DialogTemplate buttons()
{
    return dialogTemplate({
        item(kButtonAtom, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, kOk, 10, 10, 50, 14, "OK"),
        item(kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, kPush, 70, 10, 50, 14, "&Push"),
        item(kButtonAtom, BS_AUTOCHECKBOX | WS_TABSTOP, kCheck, 10, 30, 80, 10, "&Check"),
        item(kButtonAtom, BS_AUTO3STATE | WS_TABSTOP, kThree, 100, 30, 80, 10, "&Three"),
        item(kButtonAtom, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kRadio1, 10, 45, 50, 10, "One"),
        item(kButtonAtom, BS_AUTORADIOBUTTON, kRadio2, 10, 57, 50, 10, "Two"),
        item(kButtonAtom, BS_AUTORADIOBUTTON, kRadio3, 10, 69, 50, 10, "Three"),
        item(kButtonAtom, BS_OWNERDRAW | WS_GROUP | WS_TABSTOP, kOwner, 100, 45, 40, 20, ""),
        item(kStaticAtom, SS_LEFT, kLabel, 10, 85, 80, 10, "Label"),
        item(kStaticAtom, SS_GRAYFRAME, kFrame, 100, 85, 40, 20),
    });
}

UINT checkOf(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id); }

TEST_F(DialogTest, ClicksChangeTheAutomaticButtonsBeforeTheParentHearsOfThem)
{
    HWND dialog = modeless(buttons());
    ASSERT_TRUE(dialog);
    // Each control starts unchecked. The check box alternates between two states, the three-state
    // box goes checked, indeterminate, unchecked, and the push button keeps reporting 0 because it
    // has no check state.
    struct Case {
        int id;
        UINT checks[3];  // after the first, second and third click
    } cases[] = {
        {kCheck, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {kThree, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {kPush, {0, 0, 0}},
    };
    for (const Case& c : cases)
        for (UINT expected : c.checks) {
            // Without this the count of one below would include the earlier clicks.
            recording.commands.clear();
            Robot::click(dialog, c.id);
            EXPECT_EQ(checkOf(dialog, c.id), expected) << c.id;
            ASSERT_EQ(recording.commands.size(), 1u) << c.id;
            EXPECT_EQ(recording.commands[0], std::make_pair(c.id, int{BN_CLICKED}));
        }
}

TEST_F(DialogTest, RadioButtonsOfAGroupCheckOneAndTheTabStopFollows)
{
    HWND dialog = modeless(buttons());
    Robot::click(dialog, kRadio2);
    Robot::click(dialog, kRadio3);
    EXPECT_EQ(checkOf(dialog, kRadio2), BST_UNCHECKED);
    EXPECT_EQ(checkOf(dialog, kRadio3), BST_CHECKED);
    // An automatic radio button carries WS_TABSTOP along with the check, so Tab enters the group
    // at the checked button even though the template set the style on kRadio1.
    EXPECT_FALSE(GetWindowLongA(GetDlgItem(dialog, kRadio2), GWL_STYLE) & WS_TABSTOP);
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog, kRadio3), GWL_STYLE) & WS_TABSTOP);
    // The arrow keys move within the group and check as they go.
    Robot::key(VK_UP);
    // VK_UP went through the filter set by modeless(), and IsDialogMessageA moved the focus from
    // kRadio3 to its neighbour above.
    EXPECT_EQ(focusedId(), kRadio2);
    EXPECT_EQ(checkOf(dialog, kRadio2), BST_CHECKED);
    EXPECT_EQ(checkOf(dialog, kRadio3), BST_UNCHECKED);
    // The range is inclusive and goes by id, so the ids of the three radio buttons must stay
    // consecutive (13 to 15).
    CheckRadioButton(dialog, kRadio1, kRadio3, kRadio1);
    EXPECT_EQ(checkOf(dialog, kRadio1), BST_CHECKED);
    EXPECT_EQ(checkOf(dialog, kRadio2), BST_UNCHECKED);
}

const ExpectedMessage kSpaceOnCheckBox[] = {
    {WM_COMMAND, kSent | kCheckWParam, MAKEWPARAM(kCheck, BN_CLICKED)},
    {0, 0}};

TEST_F(DialogTest, OwnerDrawnButtonsAskTheParentToDrawEachStateChange)
{
    HWND dialog = modeless(buttons());
    Robot::click(dialog, kOwner);
    std::vector<std::pair<UINT, UINT>> changes;
    // Full redraws are left out since their number depends on when the window is painted; the
    // focus and selection changes have a fixed order.
    for (auto d : recording.drawItems)
        if (d.first != ODA_DRAWENTIRE)
            changes.push_back(d);
    // The press first brings the focus and then the pressed look; the release drops ODS_SELECTED
    // and keeps the focus. Other state bits cannot appear, as the dialog procedure masks them off.
    const std::vector<std::pair<UINT, UINT>> expected{
        {ODA_FOCUS, ODS_FOCUS}, {ODA_SELECT, ODS_SELECTED | ODS_FOCUS}, {ODA_SELECT, ODS_FOCUS}};
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(recording.commands, (std::vector<std::pair<int, int>>{{kOwner, BN_CLICKED}}));

    MessageLog log;
    log.watch(dialog);
    recordOnly(log, {WM_COMMAND});

    SetFocus(GetDlgItem(dialog, kCheck));
    Robot::pump();
    // The focus change may itself have notified the dialog, so the log starts empty right before
    // the key.
    log.clear();
    Robot::key(VK_SPACE);
    EXPECT_SEQUENCE(log, kSpaceOnCheckBox, "space on a check box");
    EXPECT_EQ(checkOf(dialog, kCheck), BST_CHECKED);
}

TEST_F(DialogTest, ButtonsDrawTheirStatesInTheClassicLook)
{
    HWND dialog = modeless(buttons());
    HWND ok = GetDlgItem(dialog, kOk);
    HWND push = GetDlgItem(dialog, kPush);
    HWND check = GetDlgItem(dialog, kCheck);
    Robot::pump();
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF window = GetSysColor(COLOR_WINDOW);

    // Default: a dark frame; normal: a light top-left edge.
    EXPECT_EQ(clientPixel(ok, 0, 0), frame);
    EXPECT_EQ(clientPixel(ok, 1, 1), light);
    EXPECT_EQ(clientPixel(push, 0, 0), light);
    // Pressed: the shadow frame, no light edge.
    SendMessageA(push, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(clientPixel(push, 0, 0), shadow);
    SendMessageA(push, BM_SETSTATE, FALSE, 0);
    EXPECT_EQ(clientPixel(push, 0, 0), light);

    // A check box: a white square, a dark mark when checked, the face colour when disabled.
    RECT r;
    GetClientRect(check, &r);
    int cy = r.bottom / 2;
    EXPECT_EQ(clientPixel(check, 3, cy), window);
    CheckDlgButton(dialog, kCheck, BST_CHECKED);
    bool marked = false;
    for (int x = 2; x < 11; ++x)
        marked |= clientPixel(check, x, cy) == GetSysColor(COLOR_BTNTEXT);
    EXPECT_TRUE(marked);
    EnableWindow(check, FALSE);
    Robot::pump();
    EXPECT_EQ(clientPixel(check, 3, cy - 4), face);

    // The focused push button shows the default frame and a dotted focus rectangle inside.
    SetFocus(push);
    Robot::pump();
    EXPECT_EQ(clientPixel(push, 0, 0), frame);
    EXPECT_EQ(clientPixel(ok, 0, 0), light);
    bool dotted = false;
    // A dotted line leaves gaps, so one pixel alone could hit the face colour; a single differing
    // pixel among these eight is enough.
    for (int x = 4; x < 12; ++x)
        dotted |= clientPixel(push, x, 4) != face;
    EXPECT_TRUE(dotted);
}

// The default look moved (by the focus) while the dialog waits to be painted, as when it is shown:
// the buttons stay drawn after the dialog has erased its background.
TEST_F(DialogTest, ButtonsRestyledBeforeTheDialogPaintsStayDrawn)
{
    HWND dialog = modeless(buttons());
    HWND ok = GetDlgItem(dialog, kOk);
    HWND push = GetDlgItem(dialog, kPush);
    Robot::pump();
    // The erase is only pending here. SetFocus then restyles both buttons before the pump lets the
    // dialog erase, the order in which the background could cover what the buttons have just
    // drawn.
    InvalidateRect(dialog, nullptr, TRUE);
    SetFocus(push);
    Robot::pump();
    EXPECT_EQ(clientPixel(push, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(clientPixel(ok, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST_F(DialogTest, StaticsDrawTextFramesAndIcons)
{
    DialogTemplate t = buttons();
    // The size 0 by 0 leaves the static to take its size from the icon, which the SM_CXICON check
    // below relies on.
    DialogItemTemplate icon = item(kStaticAtom, SS_ICON, kIcon, 150, 85, 0, 0);
    icon.titleNumber = 32513;  // IDI_HAND, a system icon
    t.items.push_back(icon);
    HWND dialog = modeless(t);
    HWND frame = GetDlgItem(dialog, kFrame);
    RECT r;
    GetClientRect(frame, &r);
    EXPECT_EQ(clientPixel(frame, 0, r.bottom / 2), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(clientPixel(frame, r.right / 2, r.bottom / 2), GetSysColor(COLOR_BTNFACE));

    HWND iconWindow = GetDlgItem(dialog, kIcon);
    GetClientRect(iconWindow, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXICON));
    EXPECT_TRUE(SendMessageA(iconWindow, STM_GETICON, 0, 0));
    EXPECT_EQ(clientPixel(iconWindow, 16, 10), RGB(255, 0, 0));

    HWND label = GetDlgItem(dialog, kLabel);
    bool inked = false;
    GetClientRect(label, &r);
    // Text edges are blended with the background, so a low red value counts as ink; both loops
    // stop at the first such pixel.
    for (int x = 0; x < r.right && !inked; ++x)
        for (int y = 0; y < r.bottom && !inked; ++y)
            inked = GetRValue(clientPixel(label, x, y)) < 100;
    EXPECT_TRUE(inked);
    // Statics without SS_NOTIFY let clicks through to the dialog.
    recording.commands.clear();
    Robot::click(dialog, kLabel);
    EXPECT_TRUE(recording.commands.empty());
}

}  // namespace
