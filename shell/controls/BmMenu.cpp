/*
 * Draws menu entries itself, each with an optional bitmap, a check mark and text in a title font
 * or jump colour. Appending an entry stores a record in items_ and gives the menu a raw pointer to
 * it as item data; the measure and draw callbacks get the record back through that pointer. A
 * record must therefore live as long as its menu entry can still be measured or drawn.
 */
#include "shell/controls/BmMenu.h"

#include <algorithm>

#include "platform/gui/Gdi.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Window.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"

namespace kez {

namespace {

// The caller owns the font and must delete it, after selecting it out of its device context.
HFONT makeTitleFont()
{
    return CreateFontA(20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, VARIABLE_PITCH, "Times New Roman");
}

void copyBitmap(HDC dc, HBITMAP bitmap, int x, int y)
{
    SIZE size = bitmapSize(bitmap);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
    // The bitmap is shared and stays alive after the copy; it has to leave this context, since a
    // bitmap can be selected into only one at a time.
    SelectObject(source, old);
    DeleteDC(source);
}

// Top of a picture of `height` centred in the rectangle; the top edge when it is higher.
int centredTop(const RECT& r, int height)
{
    // In a rectangle from 10 to 30, a height of 16 gives 10 + (20 - 16) / 2 = 12, while a height
    // of 24 gives 10.
    int room = r.bottom - r.top;
    return height >= room ? r.top : r.top + (room - height) / 2;
}

// The width and height an item takes.
SIZE measure(const BmMenuItem& item)
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return {300, 20};
    SIZE size = bitmapSize(item.bitmap);
    HFONT title = nullptr;
    HGDIOBJ old = nullptr;
    // The title font has to be selected before the text is measured, or the width would be that of
    // the default font.
    if (item.flags & BmMenuItem::kTitle) {
        title = makeTitleFont();
        old = SelectObject(dc, title);
    }
    RECT text{0, 0, 0, 0};
    DrawTextA(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_CALCRECT);
    // With a 16 wide bitmap, text 100 wide and a check mark of 15, the width is 16 + 100 + 15 + 5
    // = 136. Room for the check mark is counted whether or not the entry is checked.
    size.cx += (text.right - text.left) + GetSystemMetrics(SM_CXMENUCHECK) + 5;
    size.cy = std::max<LONG>(size.cy, text.bottom - text.top);
    if (title) {
        SelectObject(dc, old);
        DeleteObject(title);
        size.cy += BmMenu::kTitleExtraHeight;
    }
    // The system's menu height is the lower limit, applied after the title's extra height.
    size.cy = std::max(size.cy, static_cast<LONG>(GetSystemMetrics(SM_CYMENU)));
    ReleaseDC(nullptr, dc);
    return size;
}

void frame(HDC dc, const RECT& r, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

}  // namespace

BmMenu::~BmMenu()
{
    items_.clear();
    Detach();
}

// Item flags other than title and jump colour are dropped. An empty bitmap name leaves the entry
// without a picture.
void BmMenu::appendItem(UINT menuFlags, UINT id, const std::string& bitmapName,
                        const std::string& text, int itemFlags)
{
    auto item = std::make_unique<BmMenuItem>();
    item->id = static_cast<int>(id);
    item->flags = itemFlags & (BmMenuItem::kTitle | BmMenuItem::kJumpColor);
    item->bitmap = bitmapName.empty() ? nullptr : findBitmap(bitmapName);
    item->text = text;
    // The record is allocated separately, so this pointer stays valid when the vector grows and
    // moves its owners.
    BmMenuItem* record = item.get();
    items_.push_back(std::move(item));
    AppendMenu(menuFlags | MF_OWNERDRAW, id, reinterpret_cast<const char*>(record));
}

// Frees only the first record with this id and leaves the menu entry alone, so the entry must be
// deleted before it is drawn again, as deleteItemAt does.
void BmMenu::removeItem(UINT id)
{
    auto it = std::find_if(items_.begin(), items_.end(),
                           [id](const auto& item) { return item->id == static_cast<int>(id); });
    if (it != items_.end())
        items_.erase(it);
}

void BmMenu::deleteItemAt(UINT position)
{
    // The id must be read while the entry still exists. Separators give 0 and submenus give -1;
    // for those no record is looked up, and one they have stays until the menu object goes.
    UINT id = GetMenuItemID(static_cast<int>(position));
    if (id != 0 && id != static_cast<UINT>(-1))
        removeItem(id);
    DeleteMenu(position, MF_BYPOSITION);
}

// Measures each record afresh; an empty menu gives 0.
int BmMenu::widestItem() const
{
    int widest = 0;
    for (const auto& item : items_)
        widest = std::max(widest, static_cast<int>(measure(*item).cx));
    return widest;
}

void BmMenu::MeasureItem(MEASUREITEMSTRUCT* mis)
{
    const auto* item = reinterpret_cast<const BmMenuItem*>(mis->itemData);
    if (!item)
        return;
    SIZE size = measure(*item);
    mis->itemWidth = static_cast<UINT>(size.cx);
    mis->itemHeight = static_cast<UINT>(size.cy);
}

void BmMenu::DrawItem(DRAWITEMSTRUCT* dis)
{
    const auto* item = reinterpret_cast<const BmMenuItem*>(dis->itemData);
    if (!item)
        return;
    HDC dc = dis->hDC;
    RECT r = dis->rcItem;
    // A mere change of selection skips this block and touches only the border, so the contents
    // aren't repainted as the highlight moves.
    if (dis->itemAction & ODA_DRAWENTIRE) {
        HBRUSH menu = CreateSolidBrush(colors().menu);
        FillRect(dc, &r, menu);
        DeleteObject(menu);
        r.left += 1;
        if (item->bitmap) {
            SIZE size = bitmapSize(item->bitmap);
            copyBitmap(dc, item->bitmap, r.left, centredTop(r, size.cy));
            r.left += size.cx + 5;
        }
        int checkWidth = GetSystemMetrics(SM_CXMENUCHECK);
        if (dis->itemState & ODS_CHECKED) {
            int checkHeight = GetSystemMetrics(SM_CYMENUCHECK);
            int top = centredTop(r, checkHeight);
            RECT check{r.left, top, r.left + checkWidth, top + checkHeight};
            DrawFrameControl(dc, &check, DFC_MENU, DFCS_MENUCHECK);
        }
        // With a bitmap, the text starts past the check mark's column; without one it is indented
        // by just 5.
        r.left += item->bitmap ? checkWidth : 5;
        HFONT title = nullptr;
        HGDIOBJ oldFont = nullptr;
        if (item->flags & BmMenuItem::kTitle) {
            title = makeTitleFont();
            oldFont = SelectObject(dc, title);
        }
        if (item->flags & BmMenuItem::kJumpColor)
            SetTextColor(dc, colors().jump);
        int oldMode = SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, item->text.c_str(), static_cast<int>(item->text.size()), &r,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SetBkMode(dc, oldMode);
        if (title) {
            SelectObject(dc, oldFont);
            DeleteObject(title);
        }
        if (item->flags & BmMenuItem::kJumpColor)
            SetTextColor(dc, colors().windowText);
    }
    // Selection shows as a border alone. It is removed by drawing the same border in the menu's
    // background colour.
    if (dis->itemState & ODS_SELECTED) {
        if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))
            frame(dc, dis->rcItem, colors().windowFrame);
    } else if (dis->itemAction & ODA_SELECT) {
        frame(dc, dis->rcItem, colors().menu);
    }
}

}  // namespace kez
