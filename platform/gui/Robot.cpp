#include "platform/gui/Robot.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Display.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Modal.h"
#include "platform/gui/Window.h"
#include "platform/gui/internal/DisplayBackend.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"

namespace platform {

namespace {

POINT middleOf(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

HWND target(HWND window, int controlId)
{
    return controlId ? GetDlgItem(window, controlId) : window;
}

bool isSimpleCombo(HWND combo)
{
    return (static_cast<DWORD>(GetWindowLongA(combo, GWL_STYLE)) & 3) == CBS_SIMPLE;
}

// Clicks an item of a list box, scrolled to the top first.
bool clickListItem(HWND list, int index)
{
    if (!list || index < 0 || index >= SendMessageA(list, LB_GETCOUNT, 0, 0))
        return false;
    SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    Robot::clickAt(list, {item.left + 2, (item.top + item.bottom) / 2});
    return true;
}

// On a display that takes faked input (X11 with its test extension) the robot's input goes
// through the display server and comes back as its events; else straight into the input queue.
void sendKey(UINT virtualKey, bool down, char character = 0)
{
    if (auto* display = gui::displayBackend(); !display || !display->fakeKey(virtualKey, down))
        Input::key(virtualKey, down, character);
}

void sendMove(POINT screen)
{
    if (auto* display = gui::displayBackend(); !display || !display->fakeMouseMove(screen))
        Input::mouseMove(screen);
}

void sendButton(MouseButton button, bool down, POINT screen)
{
    if (auto* display = gui::displayBackend(); !display || !display->fakeMouseButton(button, down))
        Input::mouseButton(button, down, screen);
}

void press(MouseButton button, POINT screen)
{
    sendMove(screen);
    sendButton(button, true, screen);
    sendButton(button, false, screen);
}

}  // namespace

bool Robot::throughDisplay()
{
    auto* display = gui::displayBackend();
    return display && display->fakesInput();
}

bool Robot::click(HWND window, int controlId, MouseButton button)
{
    HWND hwnd = target(window, controlId);
    if (!hwnd)
        return false;
    press(button, middleOf(hwnd));
    pump();
    return true;
}

bool Robot::doubleClick(HWND window, int controlId)
{
    HWND hwnd = target(window, controlId);
    if (!hwnd)
        return false;
    POINT pt = middleOf(hwnd);
    press(MouseButton::Left, pt);
    press(MouseButton::Left, pt);
    pump();
    return true;
}

void Robot::clickAt(HWND hwnd, POINT client, MouseButton button)
{
    ClientToScreen(hwnd, &client);
    press(button, client);
    pump();
}

void Robot::moveTo(HWND hwnd, POINT client)
{
    ClientToScreen(hwnd, &client);
    sendMove(client);
    pump();
}

void Robot::wheel(HWND hwnd, int delta)
{
    Input::mouseWheel(delta, middleOf(hwnd));
    pump();
}

void Robot::key(UINT virtualKey, unsigned modifiers)
{
    if (modifiers & kShift)
        sendKey(VK_SHIFT, true);
    if (modifiers & kControl)
        sendKey(VK_CONTROL, true);
    if (modifiers & kAlt)
        sendKey(VK_MENU, true);
    sendKey(virtualKey, true);
    sendKey(virtualKey, false);
    if (modifiers & kAlt)
        sendKey(VK_MENU, false);
    if (modifiers & kControl)
        sendKey(VK_CONTROL, false);
    if (modifiers & kShift)
        sendKey(VK_SHIFT, false);
    pump();
}

void Robot::type(std::string_view text)
{
    for (char c : text) {
        // The key and shift state that type the character on a US keyboard; a character no key
        // of it types (a Latin-1 letter) comes as a key of its own, as an input method sends it.
        bool found = false;
        for (UINT vk = 0; vk < 256 && !found; ++vk)
            for (bool shift : {false, true})
                if (vkToChar(vk, shift, false) == static_cast<unsigned char>(c)) {
                    if (shift)
                        sendKey(VK_SHIFT, true);
                    sendKey(vk, true, c);
                    sendKey(vk, false);
                    if (shift)
                        sendKey(VK_SHIFT, false);
                    found = true;
                    break;
                }
        if (!found) {
            sendKey(VK_PACKET, true, c);
            sendKey(VK_PACKET, false);
        }
    }
    pump();
}

bool Robot::chooseListItem(HWND dialog, int controlId, int index)
{
    return clickListItem(GetDlgItem(dialog, controlId), index);
}

bool Robot::chooseComboItem(HWND dialog, int controlId, int index)
{
    HWND combo = GetDlgItem(dialog, controlId);
    if (!combo || index < 0 || index >= SendMessageA(combo, CB_GETCOUNT, 0, 0))
        return false;
    // A simple combo box's list is open below its field, a child of its own.
    if (isSimpleCombo(combo))
        return clickListItem(FindWindowExA(combo, nullptr, WC_LISTBOXA, nullptr), index);
    RECT r;
    GetClientRect(combo, &r);
    clickAt(combo, {r.right - 5, r.bottom / 2});  // the arrow drops the list
    // The dropped list is the popup list box just below the field.
    RECT field;
    GetWindowRect(combo, &field);
    for (HWND top : topLevelWindows()) {
        RECT dropped;
        GetWindowRect(top, &dropped);
        if (className(top) != WC_LISTBOXA || !IsWindowVisible(top) || dropped.top != field.bottom ||
            dropped.left != field.left)
            continue;
        return clickListItem(top, index);
    }
    return false;
}

bool Robot::setCheck(HWND dialog, int controlId, bool checked)
{
    HWND button = GetDlgItem(dialog, controlId);
    if (!button)
        return false;
    for (int tries = 0; tries < 3 && (SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED) != checked; ++tries)
        click(dialog, controlId);
    return (SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED) == checked;
}

bool Robot::typeInto(HWND dialog, int controlId, std::string_view text)
{
    HWND edit = GetDlgItem(dialog, controlId);
    if (!edit)
        return false;
    // A simple combo box is clicked in its field, above its open list.
    if (className(edit) == WC_COMBOBOXA && isSimpleCombo(edit))
        clickAt(edit, {6, 6});
    else
        click(dialog, controlId);
    // An editable combo box selects its edit's text through its own message.
    if (className(edit) == WC_COMBOBOXA)
        SendMessageA(edit, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    else
        SendMessageA(edit, EM_SETSEL, 0, -1);
    type(text);
    return true;
}

bool Robot::menuCommand(HWND hwnd, UINT command)
{
    bool found = chooseMenuCommand(hwnd, command);
    pump();
    return found;
}

void Robot::answerMessageBoxes(std::vector<int> answers) { MessageBoxes::script(std::move(answers)); }

void Robot::answerMenus(std::vector<UINT> commands) { Menus::script(std::move(commands)); }

void Robot::onModal(std::function<void(HWND)> action) { ModalLoops::setHandler(std::move(action)); }

void Robot::stepClock(std::uint64_t milliseconds, std::uint64_t step)
{
    if (step == 0)
        step = milliseconds;
    for (std::uint64_t done = 0; done < milliseconds;) {
        std::uint64_t now = std::min(step, milliseconds - done);
        Clock::advance(now);
        done += now;
        pump();
    }
}

void Robot::pump() { pumpMessages(); }

bool Robot::screenshot(HWND hwnd, const std::string& path)
{
    pump();
    return Display::saveScreenshot(hwnd, path);
}

}  // namespace platform
