#pragma once
// The test robot: drives windows as a user would (clicks and keys go through the input queue,
// so hit testing, activation, focus and double clicks happen as they do for real input),
// answers message boxes, popup menus and modal windows, steps the clock and takes screenshots.
// Every action ends by delivering what it caused. On a display that takes faked input (X11
// with its test extension) the mouse and the keys go through the display server instead and
// come back as its events, routed to the window under the pointer and the focus as a user's.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/Input.h"

namespace platform {

class Robot {
public:
    enum Modifiers : unsigned { kShift = 1, kControl = 2, kAlt = 4 };

    // The mouse and the keys go through the display server.
    static bool throughDisplay();

    // Clicks the middle of a child found by control id (0: the window itself).
    static bool click(HWND window, int controlId = 0, MouseButton button = MouseButton::Left);
    static bool doubleClick(HWND window, int controlId = 0);
    // Clicks a point of a window's client area.
    static void clickAt(HWND hwnd, POINT client, MouseButton button = MouseButton::Left);
    static void moveTo(HWND hwnd, POINT client);
    static void wheel(HWND hwnd, int delta);
    // Presses and releases a key with modifiers held; the character it types is worked out
    // as on a US keyboard.
    static void key(UINT virtualKey, unsigned modifiers = 0);
    // Types text: letters, digits, blanks and punctuation as a US keyboard types them, any other
    // character (CP1252) as a key of its own that types it.
    static void type(std::string_view text);
    // Drives the standard controls of a dialog by id, through the mouse and the keyboard as a
    // user would: clicks an item of a list box, drops a combo box and clicks an item of its
    // list, sets a check box (or radio button) to the state asked, replaces an edit's text.
    static bool chooseListItem(HWND dialog, int controlId, int index);
    static bool chooseComboItem(HWND dialog, int controlId, int index);
    static bool setCheck(HWND dialog, int controlId, bool checked);
    static bool typeInto(HWND dialog, int controlId, std::string_view text);
    // Chooses a command from a window's menu bar, through its popup menu.
    static bool menuCommand(HWND hwnd, UINT command);

    // Answers the next common dialog of a kind as a user would (RobotDialogs.cpp). Message
    // boxes the dialog raises on the way are answered as answerMessageBoxes scripts them.
    // The file dialog: types `name` into the file name box and presses OK; an empty name
    // presses Cancel.
    static void answerFileDialog(std::string name);
    // The folder browser: types the folder into its edit box when it has one showing, else
    // opens the tree down to it and clicks it; then presses OK. An empty folder presses Cancel.
    static void answerFolderBrowser(std::string folder);
    // The font dialog: picks the face from its list and types the size (in points), then
    // presses OK. An empty face presses Cancel.
    static void answerFontDialog(std::string face, std::string size);

    // Answers for the next message boxes, and for the next popup menus (commands, 0 cancels).
    static void answerMessageBoxes(std::vector<int> answers);
    static void answerMenus(std::vector<UINT> commands);
    // Runs `action` with each modal window (message box, dialog, popup menu) once it shows.
    static void onModal(std::function<void(HWND)> action);

    // The common controls and the print dialog (RobotControls.cpp). Each finds the control by id
    // in `window` and acts through the mouse, as a user would; false when there is no such
    // control or item.
    // Clicks the tab at `index` of a tab control.
    static bool pickTab(HWND window, int controlId, int index);
    // Clicks a row of a list view (scrolled into view first), or its check box.
    static bool pickListViewRow(HWND window, int controlId, int row);
    static bool clickListViewCheckBox(HWND window, int controlId, int row);
    // Clicks the item of a tree view that a path of texts names ("Brakes/Pads"), expanding the
    // branches on the way with their buttons.
    static bool pickTreeItem(HWND window, int controlId, std::string_view path);
    // Answers the next print setup dialog: the printer by name (empty: as it stands), the
    // paper size (DMPAPER_*, 0: as it stands) and orientation, then OK or Cancel.
    static void answerPrintSetup(std::string printer, int paperSize, bool landscape, bool ok);
    // Clicks the button of a tool bar that sends `command` (false when it is hidden).
    static bool clickToolBarButton(HWND window, int controlId, int command);
    // Clicks an up-down control's up arrow (right with UDS_HORZ) `clicks` times, or its down
    // (left) arrow when `clicks` is negative.
    static bool spin(HWND window, int controlId, int clicks);

    // Moves the manual clock on in steps (one step when `step` is 0), delivering what falls due
    // after each.
    static void stepClock(std::uint64_t milliseconds, std::uint64_t step = 0);
    // Delivers everything waiting.
    static void pump();
    static bool screenshot(HWND hwnd, const std::string& path);
};

}  // namespace platform
