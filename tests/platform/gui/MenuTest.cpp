// Menus: items and states, popup and menu-bar tracking with their notifications, owner-drawn
// items, accelerators.

#include <functional>
#include <vector>

#include "platform/gui/Input.h"
#include "platform/gui/Menu.h"
#include "tests/platform/GuiTestSupport.h"

using namespace platform;
using kez::test::GuiTest;

namespace {

// The tests build small menus, drive them through tracking, and compare the messages a window
// received with an expected list. Tracking is a modal loop, so the input has to be arranged before
// the call that opens the menu, either as answers given to Robot::answerMenus or as a callback
// given to Robot::onModal. Robot::pump then delivers what was posted, and commands() picks the
// WM_COMMAND entries out of the MessageLog. A test destroys the menus it tracks itself, while a
// menu given to SetMenu is left to its window. The owner-draw test shares two global vectors with
// its window procedure and clears them before tracking.
constexpr UINT kOpen = 101;
constexpr UINT kSave = 102;
constexpr UINT kExit = 103;
constexpr UINT kCopy = 201;
constexpr UINT kPaste = 202;

// File (Open, Save, separator, Exit), Edit (Copy, Paste).
HMENU menuBar()
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    // The text after the tab is only the shortcut shown beside the item; it makes no key work. The
    // accelerator test builds its own table for Ctrl+O.
    AppendMenuA(file, MF_STRING, kOpen, "&Open\tCtrl+O");
    AppendMenuA(file, MF_STRING | MF_GRAYED, kSave, "&Save");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, kExit, "E&xit");
    HMENU edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, kCopy, "&Copy");
    AppendMenuA(edit, MF_STRING, kPaste, "&Paste");
    // With MF_POPUP the id argument carries the submenu's handle. From here on the bar owns both
    // popups, so a caller destroys the bar alone.
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    return bar;
}

// Keeps the whole wParam, not just the command id, so the high word still tells the source: 0 for
// a menu choice, 1 for an accelerator. Ctrl+O for kOpen thus comes out as 0x10065, the Exit item
// of a menu as plain 103.
std::vector<WPARAM> commands(const MessageLog& log)
{
    std::vector<WPARAM> out;
    for (const auto& m : log.messages())
        if (m.message == WM_COMMAND)
            out.push_back(m.wParam);
    return out;
}

TEST(Menus, ItemsAreFoundByCommandOrPositionAndKeepTheirStates)
{
    HMENU bar = menuBar();
    HMENU file = GetSubMenu(bar, 0);
    // The separator counts as an item, and positions start at 0, so Exit is number 3 of 4.
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 3), kExit);
    // CheckMenuItem returns the state before the call, so the second line also proves that the
    // first one took effect. The command is given on the bar, which works because a search by
    // command goes down into the submenus.
    EXPECT_EQ(CheckMenuItem(bar, kOpen, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(bar, kOpen, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    // The old state comes back here too: Save was created grayed. A command that no item has gives
    // -1, which is distinct from MF_ENABLED, whose value is 0.
    EXPECT_EQ(EnableMenuItem(bar, kSave, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(bar, 999, MF_ENABLED), -1);
    // An insertion goes before the named item: Print takes position 3 and Exit moves to 4.
    // Deleting Print brings Exit back to 3, and without the separator at 2 three items remain.
    EXPECT_TRUE(InsertMenuA(bar, kExit, MF_BYCOMMAND | MF_STRING, 104, "&Print"));
    EXPECT_EQ(GetMenuItemID(file, 3), 104u);
    EXPECT_TRUE(DeleteMenu(bar, 104, MF_BYCOMMAND));
    EXPECT_TRUE(RemoveMenu(file, 2, MF_BYPOSITION));  // the separator
    EXPECT_EQ(GetMenuItemCount(file), 3);
    // Within the range kCopy to kPaste the call checks the one item and clears the others, so both
    // ends are looked at.
    EXPECT_TRUE(CheckMenuRadioItem(bar, kCopy, kPaste, kPaste, MF_BYCOMMAND));
    EXPECT_TRUE(GetMenuState(bar, kPaste, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(bar, kCopy, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(SetMenuDefaultItem(file, kOpen, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), kOpen);

    MENUITEMINFOA info{};
    // cbSize has to be set before the call, as the structure's size tells its version. The mask
    // names the text alone, so the item keeps its id and can still be found as kExit below.
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<char*>("&Quit");
    EXPECT_TRUE(SetMenuItemInfoA(bar, kExit, FALSE, &info));
    char text[16];
    GetMenuStringA(bar, kExit, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Quit");
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file));  // submenus go with their menu
}

// Each row gives a message, how it must arrive, and the wParam and lParam that are compared only
// where a flag asks for it; the zero row ends the list. TRUE in the loop messages marks a menu
// opened by TrackPopupMenu. The WM_MENUSELECT with 0xFFFF and a null menu says that the menu has
// closed. WM_COMMAND is posted, so it comes after the loop has ended.
const ExpectedMessage kScriptedPopup[] = {
    {WM_ENTERMENULOOP, kSent | kCheckWParam, TRUE},
    {WM_INITMENU, kSent},
    {WM_INITMENUPOPUP, kSent},
    {WM_MENUSELECT, kSent | kCheckWParam, MAKEWPARAM(kPaste, MF_HILITE)},
    {WM_UNINITMENUPOPUP, kSent},
    {WM_MENUSELECT, kSent | kCheckWParam | kCheckLParam, MAKEWPARAM(0, 0xFFFF), 0},
    {WM_EXITMENULOOP, kSent | kCheckWParam, TRUE},
    {WM_COMMAND, kPosted | kCheckWParam, kPaste},
    {0, 0}};

TEST_F(GuiTest, APopupMenuAnswersFromTheScriptWithTheNotificationsOfARealOne)
{
    HWND hwnd = topLevel();
    HMENU bar = menuBar();
    HMENU edit = GetSubMenu(bar, 1);
    // Delivers what creating the window left in the queue before the log starts watching;
    // otherwise those messages would stand in front of the expected sequence.
    Robot::pump();
    MessageLog log;
    log.watch(hwnd);
    log.ignore(WM_NCACTIVATE);
    Robot::answerMenus({kPaste});
    EXPECT_TRUE(TrackPopupMenu(edit, TPM_LEFTALIGN, 200, 200, 0, hwnd, nullptr));
    Robot::pump();
    EXPECT_SEQUENCE(log, kScriptedPopup, "scripted popup");

    // TPM_RETURNCMD hands the choice back as the return value and sends no WM_COMMAND. The empty
    // result below also relies on EXPECT_SEQUENCE having emptied the log, since the first popup
    // did post kPaste.
    Robot::answerMenus({kCopy});
    EXPECT_EQ(TrackPopupMenu(edit, TPM_RETURNCMD, 200, 200, 0, hwnd, nullptr),
              static_cast<BOOL>(kCopy));
    Robot::pump();
    EXPECT_TRUE(commands(log).empty());

    // Nobody to choose on a headless display: the menu closes unchosen.
    EXPECT_FALSE(TrackPopupMenu(edit, TPM_RETURNCMD, 200, 200, 0, hwnd, nullptr));
    DestroyMenu(bar);
}

TEST_F(GuiTest, KeysInsideAPopupMenuMoveTheSelectionAndChoose)
{
    HWND hwnd = topLevel();
    HMENU bar = menuBar();
    HMENU file = GetSubMenu(bar, 0);
    Robot::pump();
    // Down to Open, down over the grayed Save... and the separator to Exit.
    Robot::onModal([](HWND) {
        // Three presses are needed because a grayed item still takes the selection while a
        // separator does not: positions 0, 1, then 3.
        Robot::key(VK_DOWN);
        Robot::key(VK_DOWN);
        Robot::key(VK_DOWN);
        Robot::key(VK_RETURN);
    });
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 10, 10, 0, hwnd, nullptr),
              static_cast<BOOL>(kExit));
    Robot::onModal([](HWND) { Robot::key('P'); });  // a mnemonic (no such item in File)
    EXPECT_FALSE(TrackPopupMenu(file, TPM_RETURNCMD, 10, 10, 0, hwnd, nullptr));
    Robot::onModal([](HWND) { Robot::key(VK_ESCAPE); });
    EXPECT_FALSE(TrackPopupMenu(file, TPM_RETURNCMD, 10, 10, 0, hwnd, nullptr));
    // The mnemonic of "E&xit" belongs to one item only, so the letter chooses it at once, without
    // Enter.
    Robot::onModal([](HWND) { Robot::key('X'); });
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 10, 10, 0, hwnd, nullptr),
              static_cast<BOOL>(kExit));
    DestroyMenu(bar);

    // A submenu opened from the keyboard, by Right or by Enter, has its first item selected.
    HMENU units = CreatePopupMenu();
    AppendMenuA(units, MF_STRING, kCopy, "&Copy");
    AppendMenuA(units, MF_STRING, kPaste, "&Paste");
    HMENU outer = CreatePopupMenu();
    AppendMenuA(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(units), "&Units");
    // In the first row Down selects Units, Right opens it with Copy already selected, and Enter
    // takes Copy. In the second, Enter opens it, so the next Down goes from Copy to Paste. If
    // nothing were selected on opening, that Down would stop at Copy and the row would fail.
    const struct {
        std::vector<UINT> keys;
        UINT chosen;
    } cases[] = {{{VK_DOWN, VK_RIGHT, VK_RETURN}, kCopy},
                 {{VK_DOWN, VK_RETURN, VK_DOWN, VK_RETURN}, kPaste}};
    for (const auto& c : cases) {
        // The callback holds c by reference, which is sound because the menu is tracked and closed
        // within the same turn of the loop.
        Robot::onModal([&](HWND) {
            for (UINT key : c.keys)
                Robot::key(key);
        });
        EXPECT_EQ(TrackPopupMenu(outer, TPM_RETURNCMD, 10, 10, 0, hwnd, nullptr),
                  static_cast<BOOL>(c.chosen));
    }
    // Takes units with it, which was attached as a submenu.
    DestroyMenu(outer);
}

// Differs from the popup's list in three ways. The loop message carries FALSE, as the loop was
// entered from a menu bar. An item that opens a submenu is reported by its position (1 for Edit)
// with MF_POPUP, while Copy is reported by its command id. WM_INITMENUPOPUP repeats that position
// in the low word of lParam, and the zero high word says it is not the system menu.
const ExpectedMessage kMenuBarCommand[] = {
    {WM_ENTERMENULOOP, kSent | kCheckWParam, FALSE},
    {WM_INITMENU, kSent},
    {WM_MENUSELECT, kSent | kCheckWParam, MAKEWPARAM(1, MF_HILITE | MF_POPUP)},
    {WM_INITMENUPOPUP, kSent | kCheckLParam, 0, MAKELPARAM(1, 0)},
    {WM_MENUSELECT, kSent | kCheckWParam, MAKEWPARAM(kCopy, MF_HILITE)},
    {WM_UNINITMENUPOPUP, kSent},
    {WM_MENUSELECT, kSent | kCheckWParam, MAKEWPARAM(0, 0xFFFF)},
    {WM_EXITMENULOOP, kSent},
    {WM_COMMAND, kPosted | kCheckWParam, kCopy},
    {0, 0}};

TEST_F(GuiTest, TheMenuBarOpensItsPopupAndPostsTheCommand)
{
    HWND hwnd = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // By the Win32 rules a window's menu is destroyed along with the window, so there is no
    // DestroyMenu in this test.
    SetMenu(hwnd, menuBar());
    RECT client;
    GetClientRect(hwnd, &client);
    // The bar takes one SM_CYMENU row from the client area, on top of the caption and the two
    // frame edges. The 300 is the window height this test counts on from topLevel.
    EXPECT_EQ(client.bottom, 300 - 2 * GetSystemMetrics(SM_CYFRAME) -
                                 GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYMENU));
    Robot::pump();
    MessageLog log;
    log.watch(hwnd);
    // Opening and closing a popup over the window can make it repaint. Those messages are not part
    // of the menu protocol, so they are kept out of the comparison.
    log.ignore(WM_NCPAINT);
    log.ignore(WM_NCACTIVATE);
    log.ignore(WM_PAINT);
    log.ignore(WM_ERASEBKGND);
    EXPECT_TRUE(Robot::menuCommand(hwnd, kCopy));
    EXPECT_SEQUENCE(log, kMenuBarCommand, "menu bar command");

    // A grayed item gives no command; a command the menu lacks is not found.
    EXPECT_TRUE(Robot::menuCommand(hwnd, kSave));
    // The TRUE above means that the item was found, not that it was obeyed: Save is grayed, so
    // nothing is logged for it.
    EXPECT_TRUE(commands(log).empty());
    EXPECT_FALSE(Robot::menuCommand(hwnd, 999));

    // A click on the menu bar tracks it too; Escape leaves it.
    Robot::onModal([](HWND) { Robot::key(VK_ESCAPE); });
    RECT window;
    GetWindowRect(hwnd, &window);
    // The point lies 5 pixels below the frame and caption, so inside the bar's row, and 10 pixels
    // from the left edge, where File stands.
    Input::mouseButton(MouseButton::Left, true,
                       {window.left + 10, window.top + GetSystemMetrics(SM_CYFRAME) +
                                              GetSystemMetrics(SM_CYCAPTION) + 5});
    Robot::pump();
    bool initialised = false;
    for (const auto& m : log.messages())
        initialised |= m.message == WM_INITMENUPOPUP;
    EXPECT_TRUE(initialised);
    EXPECT_TRUE(commands(log).empty());
}

TEST_F(GuiTest, ALetterSharedByBarMenusMovesBetweenThemAndSharedItemLettersMoveTheSelection)
{
    constexpr UINT kNew = 301, kChoose = 302, kCoverage = 303, kConvert = 401;
    // The letters overlap on purpose: V belongs to both bar menus and to Conversion inside View, C
    // to both Choose and Coverage inside Vehicle.
    HMENU bar = CreateMenu();
    HMENU vehicle = CreatePopupMenu();
    AppendMenuA(vehicle, MF_STRING, kNew, "&New");
    AppendMenuA(vehicle, MF_STRING, kChoose, "&Choose");
    AppendMenuA(vehicle, MF_STRING, kCoverage, "Vehicle &Coverage");
    HMENU view = CreatePopupMenu();
    AppendMenuA(view, MF_STRING, kConvert, "Con&version");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(vehicle), "&Vehicle");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
    HWND hwnd = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetMenu(hwnd, bar);
    Robot::pump();
    struct Case {
        std::vector<UINT> keys;  // after Alt+V
        WPARAM command;
    };
    // Alt+V has already opened Vehicle when these keys arrive. A letter shared by several items
    // only moves the selection, so the first row needs Enter after the second C to get 303. In the
    // second row V belongs to a single item of View and chooses 401 without Enter.
    const Case cases[] = {
        {{'V', 'V', 'C', 'C', VK_RETURN}, kCoverage},  // View, Vehicle again; Choose, Coverage
        {{'V', VK_DOWN, 'V'}, kConvert},               // after another key, V is View's item
        {{'C', 'V'}, 0},                               // the round is over: no item has V
    };
    for (const Case& c : cases) {
        MessageLog log;
        log.watch(hwnd);
        Robot::onModal([&](HWND) {
            for (UINT key : c.keys)
                Robot::key(key);
            // One Escape closes an open popup and the next leaves the bar, so the loop also ends
            // for a row that chose nothing.
            Robot::key(VK_ESCAPE);
            Robot::key(VK_ESCAPE);
        });
        Robot::key('V', Robot::kAlt);
        Robot::pump();
        // A command of 0 in the table stands for no WM_COMMAND, which must compare as an empty
        // list and not as a list holding 0.
        const std::vector<WPARAM> expected =
            c.command ? std::vector<WPARAM>{c.command} : std::vector<WPARAM>{};
        EXPECT_EQ(commands(log), expected) << c.keys.size();
    }
}

// These are globals because a window procedure is a plain function and cannot capture a test's
// locals. The structures are copied since the pointer in lParam is good only during the message;
// the hDC inside a copy must not be used later.
std::vector<UINT> g_measured;
std::vector<DRAWITEMSTRUCT> g_drawn;

LRESULT ownerDrawProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        g_measured.push_back(mis->itemID);
        EXPECT_EQ(mis->itemData, 0x1234u);
        // The size answered here comes back in the drawing message: the test expects the item's
        // rectangle to be 30 high. TRUE says that the message was handled.
        mis->itemWidth = 80;
        mis->itemHeight = 30;
        return TRUE;
    }
    if (message == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        g_drawn.push_back(*dis);
        FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return TRUE;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A pop-up menu opened under the pointer by a button press: the release of that press chooses
// nothing and the menu stays open; a release after the pointer moved, or after a press in the
// menu, chooses the item under it.
TEST_F(GuiTest, APopupMenuTakesNoItemFromTheReleaseOfThePressThatOpenedIt)
{
    constexpr UINT kBack = 301;
    HWND hwnd = topLevel();
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, kBack, "Back");
    AppendMenuA(popup, MF_STRING, 302, "Other");
    Robot::pump();
    const POINT at{60, 56};  // over the first item of a menu opened at (50, 50)
    const POINT near{62, 57};
    const struct {
        const char* name;
        std::function<void()> input;
        UINT chosen;
    } cases[] = {
        {"the release alone, then Escape",
         [&] {
             // The release is pumped through before Escape is sent, so the menu has dealt with it
             // by then. Had it chosen the item, the result would be kBack instead of 0.
             Input::mouseButton(MouseButton::Right, false, at);
             Robot::pump();
             Robot::key(VK_ESCAPE);
         },
         0},
        {"a release after the pointer moved",
         [&] {
             // near is 2 pixels right and 1 down from at, still over the first item, so the
             // movement alone makes this release count.
             Input::mouseMove(near);
             Input::mouseButton(MouseButton::Right, false, near);
         },
         kBack},
        {"a click in the menu after the release",
         [&] {
             // This release belongs to the opening press and is used up without effect. The left
             // press that follows starts inside the menu, so its own release chooses.
             Input::mouseButton(MouseButton::Right, false, at);
             Input::mouseButton(MouseButton::Left, true, at);
             Input::mouseButton(MouseButton::Left, false, at);
         },
         kBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the pointer where the first item will appear and pumps the move away, so that it is
        // not still waiting when the menu opens and taken for a movement inside it.
        Input::mouseMove(at);
        Robot::pump();
        Robot::onModal([&](HWND) { c.input(); });
        EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 50, 50, 0, hwnd, nullptr),
                  static_cast<BOOL>(c.chosen));
        Robot::pump();
    }
    DestroyMenu(popup);
}

TEST_F(GuiTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = ownerDrawProc;
    wc.lpszClassName = "OwnerDraw";
    registerClass(wc);
    HWND hwnd = CreateWindowA("OwnerDraw", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
    HMENU popup = CreatePopupMenu();
    // For an owner-drawn item the last argument is not text but a value that returns as itemData
    // in both owner-draw messages.
    AppendMenuA(popup, MF_OWNERDRAW, 300, reinterpret_cast<const char*>(0x1234));
    AppendMenuA(popup, MF_STRING, 301, "Plain");
    g_measured.clear();
    g_drawn.clear();
    Robot::answerMenus({301});
    TrackPopupMenu(popup, TPM_RETURNCMD, 50, 50, 0, hwnd, nullptr);
    // Only item 300 is in the list, and once: the plain item is measured by the menu itself.
    EXPECT_EQ(g_measured, (std::vector<UINT>{300}));
    // Stops the test here if nothing was drawn, as g_drawn[0] on an empty vector would be
    // undefined.
    ASSERT_FALSE(g_drawn.empty());
    EXPECT_EQ(g_drawn[0].CtlType, ODT_MENU);
    EXPECT_EQ(g_drawn[0].itemID, 300u);
    EXPECT_EQ(g_drawn[0].itemData, 0x1234u);
    EXPECT_EQ(rectHeight(g_drawn[0].rcItem), 30);
    // When CtlType is ODT_MENU, hwndItem holds the menu's handle, not a window.
    EXPECT_EQ(g_drawn[0].hwndItem, reinterpret_cast<HWND>(popup));
    DestroyMenu(popup);
}

TEST_F(GuiTest, AcceleratorsSendCommandsUnlessTheMenuItemIsDisabled)
{
    HWND hwnd = topLevel();
    SetMenu(hwnd, menuBar());
    Robot::pump();
    // The FVIRTKEY rows match key messages by virtual key and exact modifiers. The last row has no
    // such flag and matches the character 'q' in a WM_CHAR.
    ACCEL table[] = {{FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(kOpen)},
                     {FVIRTKEY, VK_F2, static_cast<WORD>(kSave)},
                     {0, 'q', 999}};
    HACCEL accel = CreateAcceleratorTableA(table, 3);
    MessageLog log;
    log.watch(hwnd);
    // Control goes down first because a key message does not carry the modifiers; the translation
    // takes them from the key state.
    Input::key(VK_CONTROL, true);
    Input::key('O', true);
    MSG msg;
    int translated = 0;
    // PeekMessageA ends the loop once the queue is empty, where GetMessageA would wait. A
    // translated message is neither translated to a character nor dispatched, so the window does
    // not see the O as well.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (TranslateAcceleratorA(hwnd, accel, &msg)) {
            ++translated;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Control must be up again before the F2 check, as that row has no FCONTROL and would not
    // match while it is held.
    Input::key('O', false);
    Input::key(VK_CONTROL, false);
    Robot::pump();
    EXPECT_EQ(translated, 1);
    EXPECT_EQ(commands(log), (std::vector<WPARAM>{MAKEWPARAM(kOpen, 1)}));
    log.clear();

    MSG f2{hwnd, WM_KEYDOWN, VK_F2, 0, 0, {}, 0};
    EXPECT_EQ(TranslateAcceleratorA(hwnd, accel, &f2), 1);  // taken, but Save is grayed
    EXPECT_TRUE(commands(log).empty());
    MSG q{hwnd, WM_CHAR, 'q', 0, 0, {}, 0};
    EXPECT_EQ(TranslateAcceleratorA(hwnd, accel, &q), 1);
    EXPECT_EQ(commands(log), (std::vector<WPARAM>{MAKEWPARAM(999, 1)}));
    MSG other{hwnd, WM_KEYDOWN, 'Z', 0, 0, {}, 0};
    EXPECT_EQ(TranslateAcceleratorA(hwnd, accel, &other), 0);
    log.clear();

    // A key pressed while no window has the focus comes as WM_SYSKEYDOWN without the Alt bit:
    // it is the plain key's accelerator (F3 on a page whose controls took no focus). With the
    // Alt bit (29) it is Alt+key, which has none here.
    ACCEL plain[] = {{FVIRTKEY, VK_F3, static_cast<WORD>(kOpen)}};
    HACCEL f3Table = CreateAcceleratorTableA(plain, 1);
    // The lParam of 1 is just a repeat count, with bit 29 clear.
    MSG f3{hwnd, WM_SYSKEYDOWN, VK_F3, 1, 0, {}, 0};
    EXPECT_EQ(TranslateAcceleratorA(hwnd, f3Table, &f3), 1);
    EXPECT_EQ(commands(log), (std::vector<WPARAM>{MAKEWPARAM(kOpen, 1)}));
    MSG altF3{hwnd, WM_SYSKEYDOWN, VK_F3, 1 | (LPARAM(1) << 29), 0, {}, 0};
    EXPECT_EQ(TranslateAcceleratorA(hwnd, f3Table, &altF3), 0);
    DestroyAcceleratorTable(f3Table);
    DestroyAcceleratorTable(accel);
}

}  // namespace
