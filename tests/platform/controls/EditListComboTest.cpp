// Edits, list boxes, combo boxes and scroll bar controls: the notifications of scripted input in
// order, what the owner is asked for, and their drawing.

#include <cstring>
#include <string>

#include "platform/gui/Clipboard.h"
#include "platform/gui/ScrollBar.h"
#include "tests/platform/controls/ControlTestSupport.h"

using namespace platform;
using namespace kez::test;

namespace {

// One dialog holding edits, list boxes, combo boxes and a scroll bar serves most of the tests; the
// owner-drawn list gets a dialog of its own. A test fills the controls by message, drives them
// through Robot, and reads results back by message, by pixel and from the recorded WM_COMMAND
// notifications. Focus changes and text set by a program can notify too, so the recording is
// cleared right before the input to be checked. Two tests put their own dialog procedure in front
// of recordingDialogProc, writing to a log on the test's stack that is reached through a global
// pointer.
constexpr int kNumber = 30;
constexpr int kText = 31;
constexpr int kLog = 32;
constexpr int kSorted = 33;
constexpr int kExtended = 34;
constexpr int kColumns = 35;
constexpr int kCombo = 36;
constexpr int kEditable = 37;
constexpr int kBar = 38;
constexpr int kNoSel = 39;

using Notices = std::vector<std::pair<int, int>>;

DialogTemplate controls()
{
    // Tab order is item order, so kText has to follow kNumber for the Tab test. kLog has no
    // WS_TABSTOP and is skipped by Tab. The width of 240 replaces the default of 200 because kBar
    // reaches to 230.
    return dialogTemplate(
        {
            item(kEditAtom, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kNumber, 5, 5, 60, 12),
            item(kEditAtom, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kText, 70, 5, 100, 12),
            item(kEditAtom, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, kLog, 5, 20, 100, 30),
            item(kListBoxAtom, LBS_SORT | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, kSorted, 5, 55, 60, 40),
            item(kListBoxAtom, LBS_EXTENDEDSEL | LBS_NOTIFY | WS_BORDER, kExtended, 70, 55, 60, 40),
            item(kListBoxAtom, LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT | WS_BORDER, kColumns, 135, 55, 80, 30),
            item(kComboBoxAtom, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, kCombo, 110, 20, 60, 60),
            item(kComboBoxAtom, CBS_DROPDOWN | WS_TABSTOP, kEditable, 175, 20, 50, 60),
            item(kScrollBarAtom, SBS_VERT, kBar, 220, 55, 10, 40),
            item(kListBoxAtom, LBS_NOSEL | LBS_NOTIFY | WS_BORDER, kNoSel, 135, 90, 60, 20),
        },
        240, 120);
}

HWND control(HWND dialog, int id) { return GetDlgItem(dialog, id); }

Notices noticesFrom(const Recording& r, int id)
{
    Notices out;
    for (auto n : r.commands)
        if (n.first == id)
            out.push_back(n);
    return out;
}

void add(HWND list, std::initializer_list<const char*> texts, UINT message = LB_ADDSTRING)
{
    for (const char* t : texts)
        SendMessageA(list, message, 0, reinterpret_cast<LPARAM>(t));
}

std::string listText(HWND list, int index)
{
    // LB_GETTEXT takes no buffer size, so a text may have at most 63 characters plus the
    // terminator. The zeroed buffer turns a failed read into an empty string.
    char buffer[64] = {};
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

TEST_F(DialogTest, TypingIntoEditsNotifiesUpdateThenChangeAndHonoursNumberAndLimit)
{
    HWND dialog = modeless(controls());
    HWND number = control(dialog, kNumber);
    SendMessageA(number, EM_LIMITTEXT, 3, 0);
    SetFocus(number);
    Robot::pump();
    recording.commands.clear();
    Robot::type("1a23");
    EXPECT_EQ(windowText(number), "123");
    Robot::type("4");
    EXPECT_EQ(windowText(number), "123");
    // Three accepted digits give three pairs. The letter is refused by ES_NUMBER without a notice,
    // and the 4 meets the limit of three characters, so it yields EN_MAXTEXT alone.
    const Notices expected{{kNumber, EN_UPDATE}, {kNumber, EN_CHANGE}, {kNumber, EN_UPDATE},
                           {kNumber, EN_CHANGE}, {kNumber, EN_UPDATE}, {kNumber, EN_CHANGE},
                           {kNumber, EN_MAXTEXT}};
    EXPECT_EQ(noticesFrom(recording, kNumber), expected);

    // Tab into the next edit: focus notifications, and all of its text selected.
    SetWindowTextA(control(dialog, kText), "hello world");
    recording.commands.clear();
    Robot::key(VK_TAB);
    const Notices focus{{kNumber, EN_KILLFOCUS}, {kText, EN_SETFOCUS}};
    Notices got;
    for (auto n : recording.commands)
        if (n.second == EN_KILLFOCUS || n.second == EN_SETFOCUS)
            got.push_back(n);
    EXPECT_EQ(got, focus);
    DWORD start = 0, end = 0;
    SendMessageA(control(dialog, kText), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 11u);
}

TEST_F(DialogTest, EditSelectionCopiesAndTheCaretKeysMoveIt)
{
    HWND dialog = modeless(controls());
    HWND text = control(dialog, kText);
    SetWindowTextA(text, "hello world");
    SetFocus(text);
    // An end of -1 means the end of the text, so this selects "world".
    SendMessageA(text, EM_SETSEL, 6, -1);
    SendMessageA(text, WM_COPY, 0, 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(data);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "world");
    GlobalUnlock(data);
    CloseClipboard();

    // With text selected, Backspace removes the whole selection instead of one character.
    Robot::key(VK_BACK);
    EXPECT_EQ(windowText(text), "hello ");
    Robot::key(VK_HOME);
    Robot::key(VK_RIGHT, Robot::kShift);
    Robot::key(VK_RIGHT, Robot::kShift);
    // Home and two shifted steps selected "he", which the typed letter replaces.
    Robot::type("J");
    EXPECT_EQ(windowText(text), "Jllo ");
    SendMessageA(text, EM_SETSEL, 0, 0);
    SendMessageA(text, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(">"));
    EXPECT_EQ(windowText(text), ">Jllo ");
}

TEST_F(DialogTest, MultiLineEditsCountLinesScrollAndStayReadOnly)
{
    HWND dialog = modeless(controls());
    HWND log = control(dialog, kLog);
    std::string lines;
    for (int i = 0; i < 12; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    lines += "last";
    SetWindowTextA(log, lines.c_str());
    EXPECT_EQ(SendMessageA(log, EM_GETLINECOUNT, 0, 0), 13);
    EXPECT_EQ(SendMessageA(log, EM_LINEINDEX, 2, 0), 16);  // after two "line n\r\n"
    EXPECT_EQ(SendMessageA(log, EM_LINELENGTH, 16, 0), 6);
    SendMessageA(log, EM_LINESCROLL, 0, 1000);
    // Scrolling stops at the last line, index 12, which may stand alone at the top; five lines
    // back from it is 7.
    EXPECT_EQ(SendMessageA(log, EM_GETFIRSTVISIBLELINE, 0, 0), 12);
    SendMessageA(log, EM_LINESCROLL, 0, -5);
    EXPECT_EQ(SendMessageA(log, EM_GETFIRSTVISIBLELINE, 0, 0), 7);
    SetFocus(log);
    Robot::type("x");
    EXPECT_EQ(windowText(log), lines);
    // Read-only edits show the dialog's face colour.
    EXPECT_EQ(clientPixel(log, 1, 1), GetSysColor(COLOR_BTNFACE));
}

TEST_F(DialogTest, ListBoxesSortSelectAndNotifyAsTheUserDrivesThem)
{
    HWND dialog = modeless(controls());
    HWND sorted = control(dialog, kSorted);
    add(sorted, {"pear", "Apple", "fig", "banana"});
    EXPECT_EQ(listText(sorted, 0), "Apple");
    EXPECT_EQ(listText(sorted, 3), "pear");
    // The search ignores case, and -1 starts it at the top. The sorted order is Apple, banana,
    // fig, pear, so fig is at 2.
    EXPECT_EQ(SendMessageA(sorted, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>("FIG")), 2);

    recording.commands.clear();
    RECT item;
    SendMessageA(sorted, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    // This click gives the list the focus as well as the selection, so LBN_SETFOCUS comes first.
    // Down then moves from banana to fig, and the typed p jumps to pear.
    Robot::clickAt(sorted, {item.left + 5, item.top + 2});
    EXPECT_EQ(SendMessageA(sorted, LB_GETCURSEL, 0, 0), 1);
    Robot::key(VK_DOWN);
    Robot::type("p");
    Robot::doubleClick(dialog, kSorted);
    const Notices expected{{kSorted, LBN_SETFOCUS}, {kSorted, LBN_SELCHANGE}, {kSorted, LBN_SELCHANGE},
                           {kSorted, LBN_SELCHANGE}, {kSorted, LBN_SELCHANGE}, {kSorted, LBN_DBLCLK}};
    Notices got = noticesFrom(recording, kSorted);
    ASSERT_GE(got.size(), 4u);
    // The first four notices are fixed: focus, click, Down and p. What the double click sends
    // before its final LBN_DBLCLK may depend on the row it lands on, so that part is left open.
    EXPECT_EQ(Notices(got.begin(), got.begin() + 4), Notices(expected.begin(), expected.begin() + 4));
    EXPECT_EQ(got.back(), (std::pair<int, int>{kSorted, LBN_DBLCLK}));
    // The selected item is drawn in the highlight colour.
    SendMessageA(sorted, LB_SETCURSEL, 0, 0);
    Robot::pump();
    SendMessageA(sorted, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(clientPixel(sorted, item.right - 3, item.top + 1), GetSysColor(COLOR_HIGHLIGHT));

    HWND extended = control(dialog, kExtended);
    add(extended, {"a", "b", "c", "d"});
    SendMessageA(extended, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    Robot::clickAt(extended, {item.left + 3, item.top + 2});
    SendMessageA(extended, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    // The plain click on row 0 set the anchor, and the shifted one extends from there to row 2.
    // Shift is released straight after so that it does not change the clicks that follow.
    Input::key(VK_SHIFT, true);
    Robot::clickAt(extended, {item.left + 3, item.top + 2});
    Input::key(VK_SHIFT, false);
    EXPECT_EQ(SendMessageA(extended, LB_GETSELCOUNT, 0, 0), 3);
    int selected[4] = {};
    // At most 4 indexes are written, the size of the array; they come in ascending order, so the
    // third is 2.
    EXPECT_EQ(SendMessageA(extended, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(selected)), 3);
    EXPECT_EQ(selected[2], 2);

    HWND noSel = control(dialog, kNoSel);
    add(noSel, {"x", "y"});
    Robot::click(dialog, kNoSel);
    EXPECT_EQ(SendMessageA(noSel, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(DialogTest, MultiColumnListsFillColumnsAndTabStopsAreInDialogUnits)
{
    HWND dialog = modeless(controls());
    HWND columns = control(dialog, kColumns);
    RECT client;
    GetClientRect(columns, &client);
    SendMessageA(columns, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(client.right / 2), 0);
    for (int i = 0; i < 8; ++i)
        SendMessageA(columns, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
    // Rounded down, because only whole rows fill a column. The result is also the index of the
    // first item of the second column: in a client 40 high with rows of 13, items 0 to 2 fill the
    // first column and item 3 starts the next at half the width.
    int rows = client.bottom / static_cast<int>(SendMessageA(columns, LB_GETITEMHEIGHT, 0, 0));
    RECT r;
    SendMessageA(columns, LB_GETITEMRECT, static_cast<WPARAM>(rows), reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, client.right / 2);
    EXPECT_EQ(r.top, 0);
    SendMessageA(columns, LB_SETHORIZONTALEXTENT, 700, 0);
    EXPECT_EQ(SendMessageA(columns, LB_GETHORIZONTALEXTENT, 0, 0), 700);
    int stops[2] = {80, 155};
    EXPECT_TRUE(SendMessageA(columns, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
}

// Owner-drawn, sorted lists without strings ask the owner to measure, compare and delete.
struct OwnerLog {
    int measured = 0;
    int compared = 0;
    std::vector<ULONG_PTR> deleted;
    std::vector<int> charToItem;
};
// A dialog procedure gets no test object, so the log is reached through this pointer. ownerProc
// uses it unchecked, and WM_MEASUREITEM arrives while the dialog is being created, so it has to be
// set before modeless().
OwnerLog* g_owner = nullptr;

INT_PTR ownerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 17;
        ++g_owner->measured;
        return TRUE;
    // The result is the order itself, negative, zero or positive, and this is one of the messages
    // whose return value a dialog procedure hands back directly. Item data 10 against 30 gives -1,
    // so 10 is sorted first.
    case WM_COMPAREITEM: {
        const auto* c = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
        ++g_owner->compared;
        return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    case WM_DELETEITEM:
        g_owner->deleted.push_back(reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->itemData);
        return TRUE;
    case WM_CHARTOITEM:
        g_owner->charToItem.push_back(LOWORD(wParam));
        // -2 tells the list box that the key has been dealt with, so it does not move the
        // selection.
        return -2;
    default: return recordingDialogProc(dialog, message, wParam, lParam);
    }
}

TEST_F(DialogTest, OwnerDrawnListsAskTheOwnerToMeasureCompareAndDelete)
{
    OwnerLog owner;
    g_owner = &owner;
    HWND dialog = modeless(dialogTemplate({item(kListBoxAtom,
                                                LBS_OWNERDRAWFIXED | LBS_SORT | LBS_WANTKEYBOARDINPUT |
                                                    WS_TABSTOP,
                                                kSorted, 5, 5, 80, 60)}),
                           ownerProc);
    HWND list = control(dialog, kSorted);
    // A fixed-height list asks once, when it is created, and not for each item.
    EXPECT_EQ(owner.measured, 1);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), 17);
    // Without LBS_HASSTRINGS, lParam is the item's data itself and not a pointer to text.
    for (ULONG_PTR data : {30, 10, 20})
        SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(data));
    // The number of comparisons depends on how the list searches for the place, so only their
    // presence is checked.
    EXPECT_GT(owner.compared, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 0, 0), 10);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 2, 0), 30);
    SetFocus(list);
    Robot::type(" ");
    EXPECT_EQ(owner.charToItem, std::vector<int>{' '});
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(owner.deleted, (std::vector<ULONG_PTR>{10, 20, 30}));
    g_owner = nullptr;
}

TEST_F(DialogTest, ComboBoxesDropDownChooseAndReportInOrder)
{
    HWND dialog = modeless(controls());
    HWND combo = control(dialog, kCombo);
    for (const char* t : {"Opel", "Audi", "Volvo"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    RECT dropped;
    SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    RECT field;
    GetWindowRect(combo, &field);
    EXPECT_GT(rectHeight(dropped), rectHeight(field));

    SetFocus(combo);
    Robot::pump();
    recording.commands.clear();
    // With the list closed, Down selects without opening it, here from no selection to the first
    // item in sorted order.
    Robot::key(VK_DOWN);
    EXPECT_EQ(windowText(combo), "Audi");
    EXPECT_EQ(noticesFrom(recording, kCombo), (Notices{{kCombo, CBN_SELCHANGE}}));

    recording.commands.clear();
    Robot::click(dialog, kCombo);
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    // The dropped list is a top-level window and not a child of the dialog, so it is looked for
    // there; being visible tells it from the lists of combo boxes that are still closed.
    HWND list = nullptr;
    for (HWND top : topLevelWindows())
        if (className(top) == WC_LISTBOXA && IsWindowVisible(top))
            list = top;
    ASSERT_TRUE(list);
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    Robot::clickAt(list, {item.left + 3, item.top + 2});
    EXPECT_EQ(windowText(combo), "Volvo");
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    const Notices expected{{kCombo, CBN_DROPDOWN}, {kCombo, CBN_SELCHANGE}, {kCombo, CBN_SELENDOK},
                           {kCombo, CBN_CLOSEUP}};
    EXPECT_EQ(noticesFrom(recording, kCombo), expected);

    HWND editable = control(dialog, kEditable);
    SetFocus(editable);
    Robot::pump();
    recording.commands.clear();
    Robot::type("Ka");
    EXPECT_EQ(windowText(editable), "Ka");
    const Notices typed{{kEditable, CBN_EDITUPDATE}, {kEditable, CBN_EDITCHANGE},
                        {kEditable, CBN_EDITUPDATE}, {kEditable, CBN_EDITCHANGE}};
    EXPECT_EQ(noticesFrom(recording, kEditable), typed);
}

struct ScrollLog {
    std::vector<std::pair<WORD, HWND>> events;
};
ScrollLog* g_scroll = nullptr;

INT_PTR scrollProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL && g_scroll) {
        g_scroll->events.emplace_back(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
    }
    return recordingDialogProc(dialog, message, wParam, lParam);
}

TEST_F(DialogTest, ScrollBarControlsTellTheParentWithThemselvesInLParam)
{
    ScrollLog log;
    g_scroll = &log;
    HWND dialog = modeless(controls(), scrollProc);
    HWND bar = control(dialog, kBar);
    SendMessageA(bar, SBM_SETRANGE, 0, 100);
    SendMessageA(bar, SBM_SETPOS, 10, TRUE);
    EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 10);
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, SB_CTL, &info);
    EXPECT_EQ(info.nMax, 100);
    RECT r;
    GetClientRect(bar, &r);
    // The arrow at the bottom is taken to be as tall as the bar is wide, so three pixels above it
    // lies the trough. With the position at 10 of 100 the thumb is near the top, which makes this
    // a page down.
    Robot::clickAt(bar, {r.right / 2, r.bottom - r.right - 3});
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0], (std::pair<WORD, HWND>{SB_PAGEDOWN, bar}));
    EXPECT_EQ(log.events[1], (std::pair<WORD, HWND>{SB_ENDSCROLL, bar}));
    // scrollProc tests the pointer, so messages the dialog gets after the log is gone fall through
    // to recordingDialogProc.
    g_scroll = nullptr;
}

// The dropped list shows whole rows, as many as fit the height the combo box was given and no
// more than it has items: no empty band below the last row and no row cut off.
TEST_F(DialogTest, ADroppedListShowsWholeRowsAndNoEmptyBand)
{
    HWND dialog = modeless(controls());
    HWND combo = control(dialog, kCombo);
    for (int items : {1, 3, 40}) {
        SendMessageA(combo, CB_RESETCONTENT, 0, 0);
        // Starting at 100 keeps the numbers three digits long, so sorting by text keeps them in
        // numeric order.
        for (int i = 0; i < items; ++i)
            SendMessageA(combo, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(("Item " + std::to_string(100 + i)).c_str()));
        SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
        HWND list = nullptr;
        for (HWND top : topLevelWindows())
            if (className(top) == WC_LISTBOXA && IsWindowVisible(top))
                list = top;
        ASSERT_TRUE(list) << items;
        const int row = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        RECT dropped, field, shown;
        SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        GetWindowRect(combo, &field);
        GetClientRect(list, &shown);
        // Whole rows that fit under the field, less 2 pixels for the list's border. With a dropped
        // height of 98, a field of 21 and rows of 13, 75 / 13 gives 5 rows: 40 items show 65
        // pixels, 3 items show 39.
        const int fit = (rectHeight(dropped) - rectHeight(field) - 2) / row;
        EXPECT_EQ(rectHeight(shown), std::min(fit, items) * row) << items;
        RECT last;
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(std::min(fit, items) - 1),
                     reinterpret_cast<LPARAM>(&last));
        EXPECT_EQ(last.bottom, shown.bottom) << items;
        // Closed before the next pass, so that each opening sizes the list for its own number of
        // items.
        SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    }
}

TEST_F(DialogTest, TheRobotDrivesListsCombosChecksAndEdits)
{
    HWND dialog = modeless(controls());
    add(control(dialog, kSorted), {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    for (const char* t : {"x", "y", "z"})
        SendMessageA(control(dialog, kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    EXPECT_TRUE(Robot::chooseListItem(dialog, kSorted, 8));
    EXPECT_EQ(SendMessageA(control(dialog, kSorted), LB_GETCURSEL, 0, 0), 8);
    EXPECT_TRUE(Robot::chooseComboItem(dialog, kCombo, 2));
    EXPECT_EQ(windowText(control(dialog, kCombo)), "z");
    EXPECT_TRUE(Robot::typeInto(dialog, kText, "Brake disc"));
    EXPECT_EQ(windowText(control(dialog, kText)), "Brake disc");
    EXPECT_TRUE(Robot::chooseListItem(dialog, kSorted, 0));
    // Ten items end at index 9, so 10 is out of range and the helper reports failure.
    EXPECT_FALSE(Robot::chooseListItem(dialog, kSorted, 10));
}

}  // namespace
