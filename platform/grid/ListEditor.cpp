// The drop-down list editor of the grid's list fields: closed, it shows the chosen item's text
// and a drop button in the cell; dropped, it grows downwards (within its grid) to show up to
// eight items from its first shown item on. Up and Down choose the neighbouring item, F4 and
// Alt+Down drop or close it, a click on an item chooses it and closes the list. Keys it does
// not use itself (Enter, Escape, Tab, and the arrows while closed for moving sideways) go to
// the grid.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/grid/Grid.h"
#include "platform/grid/internal/ListEditor.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Input.h"
#include "platform/gdi/SystemMetrics.h"

namespace platform::grid {

namespace {

// Caps the rows an open list shows. Sizing, scrolling and painting share this value, so the
// window's height and the rows drawn in it stay in step.
constexpr int kShownItems = 8;

struct Item {
    std::string text;
    std::string code;
};

// The indexes chosen and top refer to items, which is only appended to or cleared as a whole, so
// clearing must reset both. A chosen of -1 means no item.
struct ListState {
    std::vector<Item> items;
    int chosen = -1;
    int top = 0;
    bool dropped = false;
    // Recorded by drop() on opening; it marks where the box ends and the list begins, and is the
    // height restored on closing.
    int closedHeight = 0;
    // Borrowed from whoever sent WM_SETFONT and not deleted here; null falls back to the stock GUI
    // font.
    HFONT font = nullptr;
};

// The state pointer lives in the window's extra bytes. It is null until WM_NCCREATE stores it and
// again after WM_NCDESTROY.
ListState* stateOf(HWND hwnd)
{
    return reinterpret_cast<ListState*>(GetWindowLongPtrA(hwnd, 0));
}

// Measures with the same font paint() draws with and adds 2 pixels. Opening, painting and hit
// testing all take the row height from here, so a click lands on the row that was drawn.
int itemHeight(HWND hwnd, ListState& s)
{
    HDC hdc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(hdc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return tm.tmHeight + 2;
}

// Uses SendMessageA, so the grid has finished handling the event before this returns. Callers
// update the list's own state first, as the grid may query it meanwhile.
void notifyGrid(HWND hwnd, WPARAM what, UINT key)
{
    if (HWND grid = GetParent(hwnd))
        SendMessageA(grid, kEditorKey, what, static_cast<LPARAM>(key));
}

void drop(HWND hwnd, ListState& s, bool dropped)
{
    // Opening twice must not get past here, or the open height would be recorded as closedHeight.
    if (s.dropped == dropped)
        return;
    RECT r;
    GetWindowRect(hwnd, &r);
    // A child window is positioned in its parent's client coordinates, so the screen rectangle is
    // converted, its two corners treated as two points.
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    if (dropped) {
        s.closedHeight = r.bottom - r.top;
        int shown = std::min<int>(kShownItems, static_cast<int>(s.items.size()));
        // The extra 2 pixels hold the frame's top and bottom lines: a closed height of 20 with 3
        // items of 15 gives 20 + 45 + 2 = 67.
        int height = s.closedHeight + shown * itemHeight(hwnd, s) + 2;
        RECT parent;
        GetClientRect(GetParent(hwnd), &parent);
        // With that height of 67, a top of 150 and a parent 200 high, 217 would overflow, so the
        // top moves to 133. If the parent is too low for the whole list, the top stays where it
        // is.
        if (r.top + height > parent.bottom && parent.bottom - height >= 0)
            r.top = parent.bottom - height;  // up from the bottom rather than cut off
        SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, height, 0);
        // Brings the chosen item into view as the last row: item 12 with top 0 gives top 5,
        // showing items 5 to 12. This is needed because listSelectValue() sets chosen without
        // touching top.
        if (s.chosen >= 0 && (s.chosen < s.top || s.chosen >= s.top + kShownItems))
            s.top = std::max(0, s.chosen - kShownItems + 1);
    } else {
        SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, s.closedHeight, 0);
    }
    s.dropped = dropped;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// An index past either end stops at that end, so the arrows do not wrap, and from no choice both
// Up and Down reach item 0. Scrolling moves just far enough to show the item: choosing item 8 with
// top 0 makes top 1.
void choose(HWND hwnd, ListState& s, int index)
{
    index = std::clamp(index, 0, static_cast<int>(s.items.size()) - 1);
    if (s.items.empty() || index == s.chosen)
        return;
    s.chosen = index;
    if (s.chosen < s.top)
        s.top = s.chosen;
    else if (s.chosen >= s.top + kShownItems)
        s.top = s.chosen - kShownItems + 1;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void paint(HWND hwnd, ListState& s)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = SelectObject(hdc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(hdc, TRANSPARENT);
    // While open, the client area covers box and list together, so the box must use the remembered
    // closed height.
    int boxHeight = s.dropped ? s.closedHeight : client.bottom;
    RECT box{0, 0, client.right, boxHeight};
    FillRect(hdc, &box, GetSysColorBrush(COLOR_WINDOW));
    // The button is as wide as the box is high, limited to the window's width when the cell is
    // narrower than that.
    RECT button{std::max(0, client.right - boxHeight), 0, client.right, boxHeight};
    DrawFrameControl(hdc, &button, DFC_SCROLL, DFCS_SCROLLDOWN | (s.dropped ? DFCS_PUSHED : 0));
    RECT text{2, 0, button.left - 1, boxHeight};
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    if (s.chosen >= 0) {
        const std::string& t = s.items[static_cast<size_t>(s.chosen)].text;
        DrawTextA(hdc, t.c_str(), static_cast<int>(t.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (s.dropped) {
        RECT list{0, boxHeight, client.right, client.bottom};
        FillRect(hdc, &list, GetSysColorBrush(COLOR_WINDOW));
        FrameRect(hdc, &list, GetSysColorBrush(COLOR_WINDOWTEXT));
        int h = itemHeight(hwnd, s);
        // Rows start one pixel below the box, inside the frame; click() subtracts the same pixel.
        for (int i = s.top, y = boxHeight + 1;
             i < static_cast<int>(s.items.size()) && i < s.top + kShownItems; ++i, y += h) {
            RECT row{1, y, client.right - 1, y + h};
            bool chosen = i == s.chosen;
            if (chosen)
                FillRect(hdc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            RECT t{row.left + 2, row.top, row.right - 2, row.bottom};
            const std::string& text = s.items[static_cast<size_t>(i)].text;
            DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &t,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
}

void click(HWND hwnd, ListState& s, POINT pt)
{
    // A closed list opens on a click anywhere; an open one closes without a new choice when its
    // box is clicked.
    if (!s.dropped || pt.y < s.closedHeight) {
        drop(hwnd, s, !s.dropped);
        return;
    }
    // With a closed height of 20, rows of 15 and top 2, a click at y 52 gives (52 - 21) / 15 = 2,
    // so item 4. A click on the frame's top line gives -1 / 15, which truncates to 0, the first
    // row.
    int index = s.top + (pt.y - s.closedHeight - 1) / itemHeight(hwnd, s);
    if (index < static_cast<int>(s.items.size())) {
        // The choice and the closing come before the notice, so the grid finds the new code and a
        // closed list. Clicking the item already chosen still closes and notifies.
        choose(hwnd, s, index);
        drop(hwnd, s, false);
        notifyGrid(hwnd, kChosen, 0);
    }
}

void key(HWND hwnd, ListState& s, UINT vk)
{
    bool alt = GetKeyState(VK_MENU) < 0;
    switch (vk) {
    case VK_F4: drop(hwnd, s, !s.dropped); return;
    case VK_DOWN:
        if (alt)
            drop(hwnd, s, !s.dropped);
        else
            choose(hwnd, s, s.chosen + 1);
        return;
    case VK_UP: choose(hwnd, s, s.chosen - 1); return;
    case VK_RETURN:
    case VK_ESCAPE:
        // While open, Enter and Escape just close the list and keep the choice; a second press,
        // now closed, reaches the grid.
        if (s.dropped) {
            drop(hwnd, s, false);
            return;
        }
        break;
    default: break;
    }
    notifyGrid(hwnd, kKeyPressed, vk);
}

LRESULT listProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ListState* s = stateOf(hwnd);
    switch (message) {
    case WM_NCCREATE:
        // Owned by the window and freed in WM_NCDESTROY. Messages that arrive before this one find
        // no state and take the default path below.
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new ListState));
        return TRUE;
    case WM_NCDESTROY:
        delete s;
        SetWindowLongPtrA(hwnd, 0, 0);
        return 0;
    default: break;
    }
    if (!s)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: paint(hwnd, *s); return 0;
    // paint() fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: click(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_KEYDOWN:
    // Key presses with Alt held arrive as WM_SYSKEYDOWN, so Alt+Down needs both messages routed
    // here.
    case WM_SYSKEYDOWN: key(hwnd, *s, static_cast<UINT>(wParam)); return 0;
    case WM_SETFOCUS:
        // Focus given to a list that is not open in a cell goes to its grid.
        if (!IsWindowVisible(hwnd))
            SetFocus(GetParent(hwnd));
        return 0;
    case WM_KILLFOCUS:
        // Closes before telling the grid, which also receives the window gaining the focus, as
        // passed in wParam.
        drop(hwnd, *s, false);
        if (HWND grid = GetParent(hwnd))
            SendMessageA(grid, kEditorKey, kLostFocus, static_cast<LPARAM>(wParam));
        return 0;
    case WM_SHOWWINDOW:
        if (!wParam)
            drop(hwnd, *s, false);
        return 0;
    case HLM_RESETCONTENT:
        s->items.clear();
        s->chosen = -1;
        s->top = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case HLM_ADDSTRING: {
        const char* text = reinterpret_cast<const char*>(lParam);
        // Items added this way use their text as their code too; HCAddItemEx() can give them
        // different ones.
        s->items.push_back({text ? text : "", text ? text : ""});
        return static_cast<LRESULT>(s->items.size() - 1);
    }
    case HLM_FINDDATA: {
        const char* text = reinterpret_cast<const char*>(lParam);
        if (!text)
            return -1;
        // The search includes the start index and compares whole texts, case included. A start
        // past the end finds nothing.
        for (size_t i = wParam; i < s->items.size(); ++i)
            if (s->items[i].text == text)
                return static_cast<LRESULT>(i);
        return -1;
    }
    case HLM_GETSELCODE: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer)
            return 0;
        std::string code = s->chosen >= 0 ? s->items[static_cast<size_t>(s->chosen)].code : "";
        // Cut to 255 bytes so that the terminator still fits the 256-byte buffer. The answer is
        // the length after cutting, 0 when no item is chosen.
        code.resize(std::min<size_t>(code.size(), 255));
        std::memcpy(buffer, code.c_str(), code.size() + 1);
        return static_cast<LRESULT>(code.size());
    }
    case HLM_GETCURSEL: return s->chosen;
    case HLM_SETTOPINDEX:
        // Limited to the last item, not the last full page: with 10 items, index 50 gives 9. The
        // inner max keeps the upper bound at 0 for an empty list.
        s->top = std::clamp(static_cast<int>(wParam), 0,
                            std::max(0, static_cast<int>(s->items.size()) - 1));
        InvalidateRect(hwnd, nullptr, TRUE);
        return s->top;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// Checks the class before the extra bytes are read as a ListState pointer, since callers may pass
// another kind of window, such as an edit control. A failed name query leaves the name empty and
// also answers null.
ListState* listState(HWND list)
{
    char name[32] = {};
    GetClassNameA(list, name, sizeof name);
    return std::strcmp(name, kListClass) == 0 ? stateOf(list) : nullptr;
}

}  // namespace

void registerListEditorClass()
{
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = listProc;
    // Room for the one pointer that stateOf() reads at offset 0.
    wc.cbWndExtra = sizeof(ListState*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kListClass;
    RegisterClassA(&wc);
}

void listSelectValue(HWND list, const std::string& value)
{
    ListState* s = listState(list);
    if (!s)
        return;
    int found = -1;
    // Codes take precedence over texts: with items "1" (code "2") and "2" (code "1"), the value
    // "1" selects the second. Texts are tried when no code matches, and no match at all clears the
    // choice.
    for (size_t i = 0; i < s->items.size() && found < 0; ++i)
        if (s->items[i].code == value)
            found = static_cast<int>(i);
    for (size_t i = 0; i < s->items.size() && found < 0; ++i)
        if (s->items[i].text == value)
            found = static_cast<int>(i);
    s->chosen = found;
    InvalidateRect(list, nullptr, TRUE);
}

// With nothing chosen the fallback comes back, so a caller passing the cell's old value keeps data
// the list does not contain.
std::string listChosenCode(HWND list, const std::string& fallback)
{
    ListState* s = listState(list);
    return s && s->chosen >= 0 ? s->items[static_cast<size_t>(s->chosen)].code : fallback;
}

// An unknown code is returned unchanged, as is any code when the window is not a list editor, so
// the value can still be displayed.
std::string listTextOfCode(HWND list, const std::string& code)
{
    if (ListState* s = listState(list))
        for (const Item& item : s->items)
            if (item.code == code)
                return item.text;
    return code;
}

// The reverse of listTextOfCode(). The first match wins, so items sharing a text all map back to
// the first one's code.
std::string listCodeOfText(HWND list, const std::string& text)
{
    if (ListState* s = listState(list))
        for (const Item& item : s->items)
            if (item.text == text)
                return item.code;
    return text;
}

void listSetDropped(HWND list, bool dropped)
{
    if (ListState* s = listState(list))
        drop(list, *s, dropped);
}

bool listDropped(HWND list)
{
    ListState* s = listState(list);
    return s && s->dropped;
}

}  // namespace platform::grid

int HCAddItemEx(HWND list, const char* text, const char* code)
{
    using namespace platform::grid;
    ListState* s = listState(list);
    if (!s)
        return -1;
    std::string t = text ? text : "";
    // Only a null code falls back to the text; an empty string is kept as the item's code.
    s->items.push_back({t, code ? code : t});
    InvalidateRect(list, nullptr, TRUE);
    return static_cast<int>(s->items.size() - 1);
}
