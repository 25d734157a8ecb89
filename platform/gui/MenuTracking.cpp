// Menu bars and popup menus on screen: layout and drawing in the classic look, the popup window,
// and the modal tracking of the mouse and keyboard with its notifications to the owner window.

#include <algorithm>
#include <deque>

#include "platform/gdi/Gdi.h"
#include "platform/gui/Modal.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/gui/internal/MenuData.h"
#include "platform/gui/internal/WindowManager.h"
#include "platform/os/LastError.h"

namespace platform::gui {

namespace {

// This is the class name the system itself gives its menu windows, so code that looks for an open
// menu by class finds these too.
constexpr char kPopupClass[] = "#32768";
// The frame around the items. layoutPopup leaves it above the first item and below the last, and
// openSelectedSubmenu counts on it to line a submenu up with its parent item.
constexpr int kBorder = 3;
constexpr int kSeparatorHeight = 9;
constexpr int kBarItemPadding = 6;

// A function-local static is built on first use, so a script can be set at any point of start-up.
// Each tracking run takes one command from the front.
std::deque<UINT>& menuScript()
{
    static std::deque<UINT> script;
    return script;
}

// The text of an item before the tab, and the accelerator text after it.
std::pair<std::string, std::string> splitLabel(const std::string& text)
{
    // Only the first tab splits: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the
    // second part is empty, which callers take as no accelerator.
    auto tab = text.find('\t');
    if (tab == std::string::npos)
        return {text, {}};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

// DT_CALCRECT only measures and draws nothing. The font must already be selected into hdc, and it
// has to be the one used for painting or the columns won't fit.
int labelWidth(HDC hdc, const std::string& label)
{
    RECT r{0, 0, 0, 0};
    DrawTextA(hdc, label.c_str(), static_cast<int>(label.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    return rectWidth(r);
}

// Only separators are skipped. Disabled items can still be highlighted and reported to the owner;
// choose is what refuses them.
bool selectable(const MenuItem& item) { return !(item.type & MFT_SEPARATOR); }
bool enabled(const MenuItem& item) { return !(item.state & (MF_GRAYED | MF_DISABLED)); }

// One open popup window. Levels run from the outermost popup at index 0 to the deepest at the
// back, and selected is an index into the menu's items, or -1 for none.
struct PopupLevel {
    HMENU menu = nullptr;
    HWND window = nullptr;
    int selected = -1;
};

// The state of one tracking run. It lives on the stack of trackMenuBar or TrackPopupMenu, which
// open the first popup, hand it to runTracking and then read chosen from it.
struct Tracker {
    HWND owner = nullptr;
    UINT flags = 0;
    HMENU bar = nullptr;  // menu-bar tracking
    int barItem = -1;
    // A letter that more than one bar menu answers to: while the user presses nothing else,
    // pressing it again moves to the next of those menus.
    char barMnemonic = 0;
    // openPopup appends here and may move the elements, so a reference to a level must not be used
    // after a popup has been opened.
    std::vector<PopupLevel> levels;
    bool done = false;
    // Zero means nothing was chosen, so an item whose id is 0 can't be told from a cancelled menu.
    UINT chosen = 0;
    // A pop-up menu opened under the pointer by a button press takes the release of that press
    // for no item: only once the pointer has left the place the menu opened at, or a button
    // has been pressed since, does a release choose.
    bool releaseChooses = true;
    // Screen coordinates, to match the points handleMouse compares with it.
    POINT openedAt{};
    // Menu-bar tracking leaves flags at 0 and therefore notifies the owner; only a popup call can
    // turn this off.
    bool notify() const { return !(flags & TPM_NONOTIFY); }
};

// Set only while runTracking runs. The paint code reads the owner and the selection through it,
// and both entry points refuse to start while it is set.
Tracker* g_tracker = nullptr;

LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(hwnd, message, wParam, lParam);
}

// Lays out a popup's items (owner-drawn ones measured by the owner); answers the client size.
SIZE layoutPopup(HMENU handle, HWND owner)
{
    auto menu = findMenu(handle);
    HDC hdc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(hdc, menuFont());
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    // The taller of the font's need and the system's menu height wins: with tmHeight 13 and
    // SM_CYMENU 20, max(17, 18) gives 18.
    int itemHeight = std::max<int>(tm.tmHeight + 4, GetSystemMetrics(SM_CYMENU) - 2);
    int check = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    int labels = 0;
    int accelerators = 0;
    int y = kBorder;
    for (auto& item : menu->items) {
        int height = itemHeight;
        int width = 0;
        if (item.type & MFT_SEPARATOR) {
            height = kSeparatorHeight;
        } else if (item.type & MFT_OWNERDRAW) {
            // The owner fills in the size through the pointer. If it leaves the struct alone, the
            // item keeps width and height 0 and no mouse point can hit it.
            MEASUREITEMSTRUCT mis{ODT_MENU, 0, item.id, 0, 0, item.data};
            send(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            height = static_cast<int>(mis.itemHeight);
            width = static_cast<int>(mis.itemWidth);
        } else {
            auto [label, accel] = splitLabel(item.text);
            width = labelWidth(hdc, label);
            if (!accel.empty())
                accelerators = std::max(accelerators, labelWidth(hdc, accel));
        }
        labels = std::max(labels, width);
        // The right edge has to wait until the widest label and accelerator are known; the second
        // loop fills it in. The rectangles are in the popup's client coordinates and serve both
        // painting and hit testing.
        item.rect = {kBorder, y, 0, y + height};
        y += height;
    }
    // The accelerator column, with a gap of two average characters, takes room only when some item
    // has an accelerator.
    int accelColumn = accelerators ? accelerators + 2 * tm.tmAveCharWidth : 0;
    // The check column appears twice: on the left for check marks, on the right for submenu
    // arrows. With check 17, labels 80 and accelColumn 50 the width is 3 + 17 + 80 + 50 + 17 + 3 =
    // 170.
    int width = kBorder + check + labels + accelColumn + check + kBorder;
    for (auto& item : menu->items)
        item.rect.right = width - kBorder;
    SelectObject(hdc, oldFont);
    ReleaseDC(nullptr, hdc);
    return {width, y + kBorder};
}

// Works from item.rect, so layoutPopup must have run for this menu first. Separators and
// owner-drawn items return early; the rest get background, check mark, label, accelerator and
// arrow in turn.
void paintPopupItem(HDC hdc, HMENU handle, const MenuItem& item, bool selected, HWND owner)
{
    RECT r = item.rect;
    if (item.type & MFT_SEPARATOR) {
        RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
        DrawEdge(hdc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    if (item.type & MFT_OWNERDRAW) {
        // The owner expects ODS_ flags, so the menu's MF_ state bits are translated one by one;
        // selection comes from the tracker and not from the item.
        UINT state = (selected ? ODS_SELECTED : 0) | ((item.state & MF_CHECKED) ? ODS_CHECKED : 0) |
                     ((item.state & MF_GRAYED) ? ODS_GRAYED : 0) |
                     ((item.state & MF_DISABLED) ? ODS_DISABLED : 0);
        // For menus the window field of DRAWITEMSTRUCT carries the menu handle, hence the cast.
        DRAWITEMSTRUCT dis{ODT_MENU, 0, item.id, ODA_DRAWENTIRE, state,
                           reinterpret_cast<HWND>(handle), hdc, r, item.data};
        send(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    FillRect(hdc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    SetBkMode(hdc, TRANSPARENT);
    // Disabled is tested before selected, so a highlighted disabled item keeps its grey text on
    // the highlight colour.
    int textColor = !enabled(item) ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    SetTextColor(hdc, GetSysColor(textColor));
    int check = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    if (item.state & MF_CHECKED) {
        RECT box{r.left, r.top, r.left + check, r.bottom};
        DrawFrameControl(hdc, &box, DFC_MENU, DFCS_MENUCHECK | (enabled(item) ? 0 : DFCS_INACTIVE));
    }
    auto [label, accel] = splitLabel(item.text);
    // Label and accelerator share this rectangle, one aligned left and the other right. They don't
    // collide because layoutPopup added the accelerator column to the widest label.
    RECT text{r.left + check, r.top, r.right - check, r.bottom};
    DrawTextA(hdc, label.c_str(), static_cast<int>(label.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!accel.empty())
        DrawTextA(hdc, accel.c_str(), static_cast<int>(accel.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    if (item.submenu) {
        // The arrow sits in the middle of the right-hand column: with r.right 167 and check 17, cx
        // is 159 and the triangle runs from x 157 to 161. The null pen leaves only the fill, in
        // the text colour.
        int cx = r.right - check / 2;
        int cy = (r.top + r.bottom) / 2;
        POINT arrow[3] = {{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}};
        HGDIOBJ oldBrush = SelectObject(hdc, GetSysColorBrush(textColor));
        HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
        Polygon(hdc, arrow, 3);
        SelectObject(hdc, oldPen);
        SelectObject(hdc, oldBrush);
    }
}

// The window itself stores just its menu handle, in GWLP_USERDATA. Which item is highlighted and
// who draws the owner-drawn ones is looked up in g_tracker by matching the window.
LRESULT popupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(hdc, &client, GetSysColorBrush(COLOR_MENU));
        DrawEdge(hdc, &client, EDGE_RAISED, BF_RECT);
        auto handle = reinterpret_cast<HMENU>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (auto menu = findMenu(handle)) {
            int selected = -1;
            HWND owner = nullptr;
            if (g_tracker) {
                owner = g_tracker->owner;
                for (const auto& level : g_tracker->levels)
                    if (level.window == hwnd)
                        selected = level.selected;
            }
            HGDIOBJ oldFont = SelectObject(hdc, menuFont());
            for (size_t i = 0; i < menu->items.size(); ++i)
                paintPopupItem(hdc, handle, menu->items[i], static_cast<int>(i) == selected, owner);
            SelectObject(hdc, oldFont);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    // A click in the popup must not take activation from the owner window.
    if (message == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void registerPopupClass()
{
    WNDCLASSA wc{};
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = popupProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    registerSystemClass(wc);
}

// Tells the owner which item is highlighted, so that it can show help for it, say. An index
// outside the menu, such as -1, sends nothing.
void sendSelect(Tracker& t, HMENU menu, int index)
{
    if (!t.notify())
        return;
    auto m = findMenu(menu);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size())
        return;
    const MenuItem& item = m->items[static_cast<size_t>(index)];
    // State and type bits share the high word of wParam. A checked command with id 101 gives low
    // word 101 and flags 0x0088; a submenu at index 2 gives low word 2, its position, and flags
    // 0x0090.
    UINT flags = (item.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | MF_HILITE |
                 (item.type & (MF_OWNERDRAW | MF_SEPARATOR | MF_BITMAP));
    UINT id = item.id;
    if (item.submenu) {
        flags |= MF_POPUP;
        id = static_cast<UINT>(index);
    }
    send(t.owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(flags)),
         reinterpret_cast<LPARAM>(menu));
}

void setSelection(Tracker& t, size_t level, int index)
{
    PopupLevel& l = t.levels[level];
    // The mouse moves many times within one item; this check keeps each of those moves from
    // repainting and sending WM_MENUSELECT again.
    if (l.selected == index)
        return;
    l.selected = index;
    InvalidateRect(l.window, nullptr, FALSE);
    sendSelect(t, l.menu, index);
}

// Opens a popup at a screen point; `position` is its index in the parent menu.
void openPopup(Tracker& t, HMENU menu, POINT at, int position, bool alignRight = false)
{
    // Sent before the layout, so that the owner can still add, check or disable items and have the
    // popup measured with those changes.
    if (t.notify())
        send(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
             MAKELPARAM(static_cast<WORD>(std::max(0, position)), FALSE));
    // The owner may have destroyed the menu while handling the message; then no level is added,
    // and callers can tell by the unchanged level count.
    if (!findMenu(menu))
        return;
    registerPopupClass();
    SIZE size = layoutPopup(menu, t.owner);
    SIZE screen = Screen::size();
    if (alignRight)
        at.x -= size.cx;
    if (t.flags & TPM_CENTERALIGN)
        at.x -= size.cx / 2;
    // Keeps the popup on the screen: 170 wide at x 700 on a screen of 800, it moves to 630. The
    // inner max stops the upper bound from going below 0 for an oversized popup, as std::clamp
    // needs an ordered range.
    at.x = std::clamp<LONG>(at.x, 0, std::max<LONG>(0, screen.cx - size.cx));
    at.y = std::clamp<LONG>(at.y, 0, std::max<LONG>(0, screen.cy - size.cy));
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass,
                                  nullptr, WS_POPUP, at.x, at.y, size.cx, size.cy, t.owner, nullptr,
                                  nullptr, nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(menu));
    t.levels.push_back({menu, window, -1});
    ShowWindow(window, SW_SHOWNA);
    // Only the outermost popup captures the mouse. It then receives the mouse input meant for
    // deeper popups and the menu bar as well, which is why handleMouse hit-tests in screen
    // coordinates.
    if (t.levels.size() == 1)
        SetCapture(window);
}

// Needs at least one open level. The level is copied and removed before its window is destroyed,
// so code run by the destruction no longer finds it in the list.
void closeLevel(Tracker& t)
{
    PopupLevel level = t.levels.back();
    t.levels.pop_back();
    DestroyWindow(level.window);
    if (t.notify())
        send(t.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(level.menu), 0);
}

// Opens the submenu of the selected item of the deepest level.
void openSelectedSubmenu(Tracker& t)
{
    const PopupLevel& l = t.levels.back();
    auto menu = findMenu(l.menu);
    if (!menu || l.selected < 0)
        return;
    const MenuItem& item = menu->items[static_cast<size_t>(l.selected)];
    if (!item.submenu || !enabled(item))
        return;
    // The submenu opens at the item's upper right corner, raised by its own frame: for an item top
    // of 21 it starts at 18, and its first item, 3 lower, is level with the parent item.
    POINT at{item.rect.right, item.rect.top - kBorder};
    ClientToScreen(l.window, &at);
    HMENU submenu = item.submenu;
    openPopup(t, submenu, at, l.selected);
}

// The common path for mouse, keyboard and script. It either opens a submenu or records the command
// and ends the tracking; the WM_COMMAND itself is posted by the entry points after the popups are
// closed.
void choose(Tracker& t, size_t level, int index)
{
    // Popups deeper than the chosen level belong to another item, or will be opened afresh:
    // choosing at level 0 with three open closes levels 2 and 1.
    while (t.levels.size() > level + 1)
        closeLevel(t);
    setSelection(t, level, index);
    auto menu = findMenu(t.levels[level].menu);
    const MenuItem& item = menu->items[static_cast<size_t>(index)];
    // Tracking goes on after a disabled item or a separator, since done stays false.
    if (!enabled(item) || !selectable(item))
        return;
    if (item.submenu) {
        openSelectedSubmenu(t);
        return;
    }
    t.chosen = item.id;
    t.done = true;
}

// Moves the selection of the deepest level up or down over the separators.
void step(Tracker& t, int direction)
{
    PopupLevel& l = t.levels.back();
    auto menu = findMenu(l.menu);
    int n = static_cast<int>(menu->items.size());
    if (n == 0)
        return;
    int index = l.selected;
    // At most n tries, so a menu made up of separators leaves the selection as it was.
    for (int i = 0; i < n; ++i) {
        // With nothing selected, Down starts at the first item and Up at the last. Adding n keeps
        // the remainder from going negative: from 0 upwards in 5 items, (0 - 1 + 5) % 5 is 4.
        index = index < 0 ? (direction > 0 ? 0 : n - 1) : (index + direction + n) % n;
        if (selectable(menu->items[static_cast<size_t>(index)])) {
            setSelection(t, t.levels.size() - 1, index);
            return;
        }
    }
}

// Declared early because the key and mouse handlers call it ahead of its definition.
void openBarItem(Tracker& t, int item);

// The items of a menu whose mnemonic is `key`, in order.
std::vector<int> itemsWithMnemonic(HMENU handle, char key)
{
    std::vector<int> found;
    auto menu = findMenu(handle);
    // A handle without a menu gives an empty list. The key is expected in upper case; callers pass
    // it through asciiUpper.
    for (size_t i = 0; menu && i < menu->items.size(); ++i)
        if (mnemonicOf(menu->items[i].text) == key)
            found.push_back(static_cast<int>(i));
    return found;
}

// The first of `items` after `current`, round to the first.
int nextAfter(const std::vector<int>& items, int current)
{
    // Needs a non-empty list in ascending order. For items 1, 4, 6 the one after 4 is 6 and the
    // one after 6 is 1; a current of -1 gives the first.
    for (int item : items)
        if (item > current)
            return item;
    return items.front();
}

// A letter typed while a popup is open: the one item with that mnemonic is chosen; when several
// share it, the selection moves to the next of them, as the platform does.
void typeMnemonic(Tracker& t, char key)
{
    // While the round lasts, the letter goes to the bar and not to the open popup. If bar items 1
    // and 3 share it, presses go from 1 to 3 and back to 1.
    if (t.bar && t.barMnemonic == key) {
        openBarItem(t, nextAfter(itemsWithMnemonic(t.bar, key), t.barItem));
        return;
    }
    t.barMnemonic = 0;
    if (t.levels.empty())
        return;
    const size_t level = t.levels.size() - 1;
    const std::vector<int> items = itemsWithMnemonic(t.levels.back().menu, key);
    if (items.size() == 1)
        choose(t, level, items.front());
    else if (!items.empty())
        setSelection(t, level, nextAfter(items, t.levels.back().selected));
}

// A submenu opened from the keyboard (Right or Enter on its item) has its first item selected,
// so that Enter chooses it.
void selectFirstOfOpened(Tracker& t, size_t levelsBefore)
{
    // A disabled item opens nothing, so the count is unchanged and the selection stays put.
    if (t.levels.size() > levelsBefore)
        step(t, 1);
}

// Answers true for each keyboard message it recognises, so keys typed while a menu is open don't
// reach the owner. False lets runTracking offer the message to handleMouse.
bool handleKey(Tracker& t, MSG& msg)
{
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        // Arrows, Enter, Escape and the other keys below the digits end a shared letter's round.
        if (msg.wParam < '0')
            t.barMnemonic = 0;
        switch (msg.wParam) {
        case VK_ESCAPE:
            // Escape closes the innermost submenu, or leaves the menu.
            if (t.levels.size() > 1)
                closeLevel(t);
            else
                t.done = true;
            return true;
        case VK_MENU:
        case VK_F10: t.done = true; return true;
        case VK_UP: step(t, -1); return true;
        case VK_DOWN: step(t, 1); return true;
        case VK_RIGHT:
            if (!t.levels.empty()) {
                auto menu = findMenu(t.levels.back().menu);
                int s = t.levels.back().selected;
                // An item with a submenu uses up the key even when it is disabled and nothing
                // opens; only other items let Right go on to the next bar menu.
                if (s >= 0 && menu->items[static_cast<size_t>(s)].submenu) {
                    const size_t levels = t.levels.size();
                    openSelectedSubmenu(t);
                    selectFirstOfOpened(t, levels);
                    return true;
                }
            }
            if (t.bar)
                openBarItem(t, t.barItem + 1);
            return true;
        case VK_LEFT:
            if (t.levels.size() > 1)
                closeLevel(t);
            else if (t.bar)
                openBarItem(t, t.barItem - 1);
            return true;
        case VK_RETURN:
            if (!t.levels.empty() && t.levels.back().selected >= 0) {
                // The count is taken before choose, so a submenu it opens shows up as growth. A
                // plain command adds no level, and selectFirstOfOpened then does nothing.
                const size_t levels = t.levels.size();
                choose(t, levels - 1, t.levels.back().selected);
                selectFirstOfOpened(t, levels);
            }
            return true;
        default:
            // The resulting WM_CHAR or WM_SYSCHAR comes back through this same loop and ends up in
            // typeMnemonic.
            TranslateMessage(&msg);  // mnemonics come as characters
            return true;
        }
    }
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
        typeMnemonic(t, asciiUpper(static_cast<char>(msg.wParam)));
        return true;
    }
    return msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
}

// Answers false only for messages outside the two mouse ranges. Mouse messages are used up even
// when they hit nothing.
bool handleMouse(Tracker& t, const MSG& msg)
{
    bool nonClient = msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK;
    if (!nonClient && (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST))
        return false;
    POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    // Client messages carry coordinates relative to their window; the non-client ones are in
    // screen coordinates already.
    if (!nonClient && msg.hwnd)
        ClientToScreen(msg.hwnd, &pt);
    bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN;
    bool up = msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP;
    // A mouse-move message can arrive without any movement, so the position is compared. Opened at
    // (200, 150), a move to the same point changes nothing, while one to (201, 150) lets the next
    // release choose.
    if (down || (msg.message == WM_MOUSEMOVE && (pt.x != t.openedAt.x || pt.y != t.openedAt.y)))
        t.releaseChooses = true;
    else if (up && !t.releaseChooses)
        return true;
    // Deepest first, because a submenu may overlap its parent and lies on top of it.
    for (size_t level = t.levels.size(); level-- > 0;) {
        RECT r;
        GetWindowRect(t.levels[level].window, &r);
        if (!PtInRect(&r, pt))
            continue;
        POINT local = pt;
        ScreenToClient(t.levels[level].window, &local);
        auto menu = findMenu(t.levels[level].menu);
        for (size_t i = 0; i < menu->items.size(); ++i) {
            if (!PtInRect(&menu->items[i].rect, local))
                continue;
            // A press only opens submenus; commands wait for the release, so the user can press,
            // drag and let go on an item.
            if (up || (down && menu->items[i].submenu))
                choose(t, level, static_cast<int>(i));
            else if (selectable(menu->items[i]))
                setSelection(t, level, static_cast<int>(i));
            // choose may have opened or closed levels, so the loops must not go on with the old
            // ones.
            break;
        }
        // A point on the frame or on a separator still counts as inside the menu and doesn't close
        // it.
        return true;
    }
    if (t.bar) {
        RECT window;
        GetWindowRect(t.owner, &window);
        // Bar item rectangles are relative to the window's corner, not to its client area: with
        // the window at x 100, screen x 130 becomes 30.
        POINT inWindow{pt.x - window.left, pt.y - window.top};
        int item = menuBarItemAt(t.bar, inWindow);
        if (item >= 0) {
            // Pointing at another bar item switches menus without a click, while pressing the one
            // already open closes it.
            if (item != t.barItem && (down || msg.message == WM_MOUSEMOVE ||
                                      msg.message == WM_NCMOUSEMOVE))
                openBarItem(t, item);
            else if (down && item == t.barItem)
                t.done = true;
            return true;
        }
    }
    // A press outside ends the tracking without a choice; a release there leaves the menu open.
    if (down)
        t.done = true;
    return true;
}

// Expects the first popup or bar item to be open already. It gets an answer from the script or the
// user, closes whatever is still open and leaves the result in t.chosen.
void runTracking(Tracker& t)
{
    Tracker* outer = g_tracker;
    g_tracker = &t;
    // A scripted answer chooses as a user would, through the submenus that hold the command.
    if (!menuScript().empty()) {
        // One command is used up per menu. A 0 skips the search loop below, and the menu closes
        // with nothing chosen.
        UINT command = menuScript().front();
        menuScript().pop_front();
        platform::pumpMessages();
        // A bar item without a submenu has opened no popup to search, so its own id is compared
        // here.
        if (t.bar && t.levels.empty() && t.barItem >= 0) {
            const MenuItem& entry = findMenu(t.bar)->items[static_cast<size_t>(t.barItem)];
            if (entry.id == command && enabled(entry))
                t.chosen = command;
        }
        // Each turn goes one popup deeper. For a command inside a submenu, the first turn chooses
        // the item that holds it and the second finds the command in the newly opened popup.
        while (!t.done && command && !t.levels.empty()) {
            const PopupLevel& l = t.levels.back();
            auto menu = findMenu(l.menu);
            int found = -1;
            for (size_t i = 0; i < menu->items.size() && found < 0; ++i) {
                const MenuItem& item = menu->items[i];
                if ((!item.submenu && item.id == command) ||
                    (item.submenu && findMenuItem(item.submenu, command, MF_BYCOMMAND)))
                    found = static_cast<int>(i);
            }
            if (found < 0)
                break;
            size_t depth = t.levels.size();
            choose(t, t.levels.size() - 1, found);
            // Without this exit the loop would make the same fruitless choice forever.
            if (!t.done && t.levels.size() == depth)
                break;  // a disabled item: nothing happens
        }
        t.done = true;
    } else {
        HWND window = t.levels.empty() ? t.owner : t.levels.front().window;
        // Having no open popup also ends the loop, as happens when the user moves to a bar item
        // that has no submenu.
        platform::ModalLoops::run(window, [&] { return t.done || t.levels.empty(); },
                                  [&](MSG& msg) { return handleKey(t, msg) || handleMouse(t, msg); });
    }
    // Checked before the popups close, while the first window is still known. Capture that another
    // window has taken meanwhile is left alone.
    if (GetCapture() && !t.levels.empty() && GetCapture() == t.levels.front().window)
        ReleaseCapture();
    while (!t.levels.empty())
        closeLevel(t);
    g_tracker = outer;
}

void barHighlight(Tracker& t, int item)
{
    t.barItem = item;
    // The menu bar belongs to the window's frame, so a client-area repaint wouldn't update the
    // highlight.
    RedrawWindow(t.owner, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

void openBarItem(Tracker& t, int item)
{
    auto bar = findMenu(t.bar);
    int n = static_cast<int>(bar->items.size());
    if (n == 0)
        return;
    // Wraps in both directions: with 4 items, 4 becomes 0 and -1 becomes 3. The second remainder
    // is needed because % keeps the sign in C++.
    item = (item % n + n) % n;
    // The old menu is closed, and its WM_UNINITMENUPOPUP sent, before the new one is announced.
    while (!t.levels.empty())
        closeLevel(t);
    barHighlight(t, item);
    const MenuItem& entry = bar->items[static_cast<size_t>(item)];
    if (t.notify()) {
        UINT flags = MF_HILITE | (entry.submenu ? MF_POPUP : 0) | (entry.state & (MF_GRAYED | MF_DISABLED));
        send(t.owner, WM_MENUSELECT,
             MAKEWPARAM(static_cast<WORD>(entry.submenu ? item : static_cast<int>(entry.id)),
                        static_cast<WORD>(flags)),
             reinterpret_cast<LPARAM>(t.bar));
    }
    if (!entry.submenu)
        return;
    RECT window;
    GetWindowRect(t.owner, &window);
    POINT at{window.left + entry.rect.left, window.top + entry.rect.bottom};
    openPopup(t, entry.submenu, at, item);
}

}  // namespace

// One shared font, created on first use; callers select it and put the old one back, and must not
// delete it. The negative height asks for character height rather than cell height.
HFONT menuFont()
{
    static HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                    VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    return font;
}

// Stores the rectangles in the items, where menuBarItemAt and openBarItem read them. From left
// edge 4, labels 20 and 30 wide take 4 to 36 and 36 to 78.
void layoutMenuBar(HMENU handle, const RECT& barRect, HDC hdc)
{
    auto menu = findMenu(handle);
    if (!menu)
        return;
    HGDIOBJ oldFont = SelectObject(hdc, menuFont());
    int x = barRect.left;
    for (auto& item : menu->items) {
        int width = 2 * kBarItemPadding + labelWidth(hdc, splitLabel(item.text).first);
        item.rect = {x, barRect.top, x + width, barRect.bottom};
        x += width;
    }
    SelectObject(hdc, oldFont);
}

void paintMenuBar(HWND hwnd, HDC hdc, const RECT& bar, int highlighted)
{
    HMENU handle = GetMenu(hwnd);
    auto menu = findMenu(handle);
    FillRect(hdc, &bar, GetSysColorBrush(COLOR_MENU));
    if (!menu)
        return;
    // A negative index leaves the choice to the tracker, so a bar being tracked shows its open
    // item highlighted.
    if (highlighted < 0 && g_tracker && g_tracker->bar == handle)
        highlighted = g_tracker->barItem;
    // Laid out again on each paint, so the stored rectangles follow changes to the items or the
    // bar's size.
    layoutMenuBar(handle, bar, hdc);
    HGDIOBJ oldFont = SelectObject(hdc, menuFont());
    SetBkMode(hdc, TRANSPARENT);
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        RECT r = item.rect;
        bool hot = static_cast<int>(i) == highlighted;
        if (hot)
            FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(!enabled(item) ? COLOR_GRAYTEXT
                                      : hot         ? COLOR_HIGHLIGHTTEXT
                                                    : COLOR_MENUTEXT));
        std::string label = splitLabel(item.text).first;
        DrawTextA(hdc, label.c_str(), static_cast<int>(label.size()), &r,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    SelectObject(hdc, oldFont);
}

// Uses the rectangles of the last layout. PtInRect leaves out the right and bottom edges, so a
// point on the border of two neighbours belongs to one only. No hit or no menu gives -1.
int menuBarItemAt(HMENU handle, POINT windowPoint)
{
    auto menu = findMenu(handle);
    if (!menu)
        return -1;
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (PtInRect(&menu->items[i].rect, windowPoint))
            return static_cast<int>(i);
    return -1;
}

void trackMenuBar(HWND hwnd, int item, WPARAM character)
{
    HMENU bar = GetMenu(hwnd);
    auto menu = findMenu(bar);
    if (!menu || menu->items.empty() || g_tracker)
        return;
    char shared = 0;
    // A character overrides the item passed in. If no bar item answers to it, the call ends before
    // the owner has been sent anything.
    if (character) {
        char key = asciiUpper(static_cast<char>(character));
        const std::vector<int> items = itemsWithMnemonic(bar, key);
        if (items.empty())
            return;
        item = items.front();
        if (items.size() > 1)
            shared = key;
    }
    if (item < 0)
        item = 0;
    Tracker t;
    t.owner = hwnd;
    t.bar = bar;
    t.barMnemonic = shared;
    send(hwnd, WM_ENTERMENULOOP, FALSE, 0);
    send(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    openBarItem(t, item);
    const MenuItem& entry = menu->items[static_cast<size_t>(item)];
    // A bar item without a submenu is a command in itself and is chosen at once. With a script
    // waiting, the decision is left to runTracking, which also takes the entry off the script.
    if (!entry.submenu && enabled(entry) && menuScript().empty()) {
        t.chosen = entry.id;
        t.done = true;
    }
    runTracking(t);
    t.barItem = -1;
    // Flags of 0xFFFF with a null menu are the signal that the menu has closed.
    send(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    send(hwnd, WM_EXITMENULOOP, FALSE, 0);
    DrawMenuBar(hwnd);
    // Posted rather than sent, so the command is handled after this tracking run is over and its
    // handler may open another menu.
    if (t.chosen)
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(t.chosen), 0), 0);
}

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!findMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // One menu at a time: a call made while another is being tracked fails at once.
    if (g_tracker)
        return FALSE;
    Tracker t;
    t.owner = owner;
    t.flags = flags;
    // With the pointer's position known, the release of the opening press is ignored; if
    // GetCursorPos fails, there is nothing to compare with and the first release may choose.
    t.releaseChooses = !GetCursorPos(&t.openedAt);
    if (t.notify()) {
        send(owner, WM_ENTERMENULOOP, TRUE, 0);
        send(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    }
    // Right alignment is passed for this popup alone; submenus open with the default.
    openPopup(t, menu, {x, y}, 0, (flags & TPM_RIGHTALIGN) != 0);
    runTracking(t);
    if (t.notify()) {
        send(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        send(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    // The id is the return value here and no WM_COMMAND is posted; 0 stands for a menu closed
    // without a choice.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(t.chosen);
    if (!t.chosen)
        return FALSE;
    PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(t.chosen), 0), 0);
    return TRUE;
}

namespace platform {

void Menus::script(std::vector<UINT> commands)
{
    // Replaces whatever was still waiting instead of adding to it.
    menuScript().assign(commands.begin(), commands.end());
}

void Menus::clearScript() { menuScript().clear(); }

bool chooseMenuCommand(HWND hwnd, UINT command)
{
    HMENU bar = GetMenu(hwnd);
    auto menu = findMenu(bar);
    if (!menu)
        return false;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        // An item with a submenu is judged by what the submenu holds, never by its own id.
        bool holds = item.submenu ? findMenuItem(item.submenu, command, MF_BYCOMMAND) != nullptr
                                  : item.id == command;
        if (holds) {
            // Put at the front so that it answers the menu opened on the next line; commands
            // already scripted stay in order for later menus.
            menuScript().push_front(command);
            trackMenuBar(hwnd, static_cast<int>(i), 0);
            // True says that the menu holds the command. A disabled one is found too but not
            // chosen, and a chosen one is only posted, so its handler runs when messages are next
            // processed.
            return true;
        }
    }
    return false;
}

}  // namespace platform
