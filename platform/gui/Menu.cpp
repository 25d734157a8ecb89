// Menus as data: creation, items, states, loading from resources; accelerator tables and their
// translation.

#include <algorithm>
#include <cstring>

#include "platform/gui/Input.h"
#include "platform/gui/internal/MenuData.h"
#include "platform/gui/internal/WindowManager.h"
#include "platform/os/LastError.h"
#include "platform/resources/Modules.h"
#include "platform/resources/ResourceTemplates.h"

namespace platform::gui {

// The table is allocated on first use and never deleted, so menu handles can still be resolved
// while other static objects are being destroyed at exit.
HandleTable<Menu>& menus()
{
    static auto* table = new HandleTable<Menu>(HandleTag::Menu);
    return *table;
}

std::shared_ptr<Menu> findMenu(HMENU menu) { return menus().get(handleValue(menu)); }

// Finds an item by index or by id. By position, only the given menu is examined; by id, the search
// goes depth first through the submenus, and the first match wins. `holder` and `position` are
// optional and are written only on success; they name the menu that directly contains the item,
// which may be a nested popup. The returned pointer points into that menu's item vector, so adding
// or removing items there, or destroying the menu, invalidates it.
MenuItem* findMenuItem(HMENU handle, UINT item, UINT flags, HMENU* holder, int* position)
{
    auto menu = findMenu(handle);
    if (!menu)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size())
            return nullptr;
        if (holder)
            *holder = handle;
        if (position)
            *position = static_cast<int>(item);
        return &menu->items[item];
    }
    for (size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& it = menu->items[i];
        if (it.submenu) {
            // The popup's contents are searched before its own id, so when an inner item and the
            // popup share an id, the inner item is returned.
            if (MenuItem* found = findMenuItem(it.submenu, item, flags, holder, position))
                return found;
            // A popup is also found by its own id (the handle's value in classic menus).
            if (it.id == item) {
                if (holder)
                    *holder = handle;
                if (position)
                    *position = static_cast<int>(i);
                return &it;
            }
        } else if (it.id == item && !(it.type & MFT_SEPARATOR)) {
            if (holder)
                *holder = handle;
            if (position)
                *position = static_cast<int>(i);
            return &it;
        }
    }
    return nullptr;
}

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

namespace {

HMENU newMenu(bool popup)
{
    auto menu = std::make_shared<Menu>();
    menu->popup = popup;
    return toHandle<HMENU>(menus().add(menu));
}

// Builds an item from the packed flags of the older menu calls, splitting them into type bits and
// state bits. Bits in neither mask, such as MF_BYPOSITION, are dropped.
MenuItem itemFromFlags(UINT flags, UINT_PTR idOrPopup, const char* text)
{
    MenuItem item;
    item.type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK |
                         MF_MENUBREAK | MF_RIGHTJUSTIFY);
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    if (flags & MF_POPUP) {
        // With MF_POPUP the argument is a menu handle. Its value, cut to 32 bits, also becomes the
        // item's id, which is what lets findMenuItem find a popup by its handle value.
        item.submenu = reinterpret_cast<HMENU>(idOrPopup);
        item.id = static_cast<UINT>(idOrPopup);
    } else {
        item.id = static_cast<UINT>(idOrPopup);
    }
    // What `text` points to depends on the flags: application data for an owner-drawn item, a
    // bitmap handle for a bitmap item, and a real string only otherwise. Owner-draw is tested
    // first, so it wins if both flags are set.
    if (flags & MF_OWNERDRAW)
        item.data = reinterpret_cast<ULONG_PTR>(text);
    else if (flags & MF_BITMAP)
        item.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
    else if (text && !(flags & MF_SEPARATOR))
        item.text = text;
    return item;
}

// Repaints the menu bar after a change. Only SetMenu links a menu to a window, so for a popup or
// an unattached bar this does nothing. IsWindow is checked because a menu can outlive the window
// it was attached to.
void menuChanged(HMENU handle)
{
    auto menu = findMenu(handle);
    if (menu && menu->window && IsWindow(menu->window))
        DrawMenuBar(menu->window);
}

// Creates a menu from a decoded template, recursing into each popup, and returns the handle of the
// outermost one. Nested menus are always popups, whatever `popup` says about the top level.
HMENU buildMenu(const std::vector<platform::MenuItemTemplate>& items, bool popup)
{
    HMENU handle = newMenu(popup);
    auto menu = findMenu(handle);
    for (const auto& t : items) {
        MenuItem item;
        item.type = t.type;
        item.state = t.state;
        item.id = t.id;
        item.text = t.text;
        if (t.popup) {
            item.submenu = buildMenu(t.items, true);
            findMenu(item.submenu)->helpId = t.helpId;
            // A popup without an id in the template gets its handle value, the same convention
            // itemFromFlags uses for MF_POPUP.
            if (!item.id)
                item.id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(item.submenu));
        }
        menu->items.push_back(std::move(item));
    }
    return handle;
}

// Shared body of RemoveMenu and DeleteMenu. The item may sit in a nested popup, so it is erased
// from `holder`, while the repaint goes to `handle`, the menu the caller named, since that is the
// one that can be attached to a window.
BOOL takeItem(HMENU handle, UINT position, UINT flags, bool destroySubmenu)
{
    HMENU holder = nullptr;
    int index = 0;
    if (!findMenuItem(handle, position, flags, &holder, &index))
        return FALSE;
    auto menu = findMenu(holder);
    // The submenu handle is read before the erase, which destroys the item that holds it.
    HMENU submenu = menu->items[static_cast<size_t>(index)].submenu;
    menu->items.erase(menu->items.begin() + index);
    if (destroySubmenu && submenu)
        DestroyMenu(submenu);
    menuChanged(handle);
    return TRUE;
}

// Copies only the fields selected by fMask, so an existing item keeps everything else, and a new
// item keeps its defaults.
void applyItemInfo(MenuItem& item, const MENUITEMINFOA& info)
{
    if (info.fMask & (MIIM_TYPE | MIIM_FTYPE))
        item.type = info.fType;
    if (info.fMask & MIIM_STATE)
        item.state = info.fState;
    if (info.fMask & MIIM_ID)
        item.id = info.wID;
    if (info.fMask & MIIM_SUBMENU)
        item.submenu = info.hSubMenu;
    if (info.fMask & MIIM_DATA)
        item.data = info.dwItemData;
    if (info.fMask & MIIM_BITMAP)
        item.bitmap = info.hbmpItem;
    // MIIM_STRING always sets the text. The older MIIM_TYPE sets type and text together, but
    // dwTypeData is a string only if the type is not bitmap, separator or owner-draw. MIIM_FTYPE
    // alone leaves the text untouched.
    bool textGiven = (info.fMask & MIIM_STRING) ||
                     ((info.fMask & MIIM_TYPE) && !(info.fType & (MFT_BITMAP | MFT_SEPARATOR |
                                                                  MFT_OWNERDRAW)));
    if (textGiven)
        item.text = info.dwTypeData ? info.dwTypeData : "";
}

struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

HandleTable<AcceleratorTable>& accelerators()
{
    static auto* table = new HandleTable<AcceleratorTable>(HandleTag::Accelerator);
    return *table;
}

}  // namespace

HMENU CreateMenu() { return newMenu(false); }
HMENU CreatePopupMenu() { return newMenu(true); }

// Destroys a menu and, recursively, its submenus. The handle leaves the table before the
// recursion, so a menu reached a second time is no longer found and the recursion ends there.
BOOL DestroyMenu(HMENU handle)
{
    auto menu = menus().remove(handleValue(handle));
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    for (auto& item : menu->items)
        if (item.submenu)
            DestroyMenu(item.submenu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return findMenu(menu) != nullptr; }

BOOL AppendMenuA(HMENU handle, UINT flags, UINT_PTR idOrPopup, const char* text)
{
    auto menu = findMenu(handle);
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    menu->items.push_back(itemFromFlags(flags, idOrPopup, text));
    menuChanged(handle);
    return TRUE;
}

// Inserts before the item named by `position`. By position, an index at or past the end appends:
// with 3 items, position 0xFFFFFFFF leaves `index` at 3. By command, the new item goes next to the
// one found, possibly inside a nested popup, and an unknown id fails.
BOOL InsertMenuA(HMENU handle, UINT position, UINT flags, UINT_PTR idOrPopup, const char* text)
{
    auto menu = findMenu(handle);
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    HMENU holder = handle;
    int index = static_cast<int>(menu->items.size());
    if (flags & MF_BYPOSITION) {
        if (position < menu->items.size())
            index = static_cast<int>(position);
    } else if (!findMenuItem(handle, position, MF_BYCOMMAND, &holder, &index)) {
        return FALSE;
    }
    auto target = findMenu(holder);
    target->items.insert(target->items.begin() + index,
                         itemFromFlags(flags & ~MF_BYPOSITION, idOrPopup, text));
    menuChanged(handle);
    return TRUE;
}

// Replaces the whole item, so its earlier state, such as a check mark, is lost unless `flags`
// gives it again.
BOOL ModifyMenuA(HMENU handle, UINT position, UINT flags, UINT_PTR idOrPopup, const char* text)
{
    MenuItem* item = findMenuItem(handle, position, flags);
    if (!item)
        return FALSE;
    *item = itemFromFlags(flags & ~MF_BYPOSITION, idOrPopup, text);
    menuChanged(handle);
    return TRUE;
}

// Detaches the item but leaves its submenu alive, so the caller can still use that handle and has
// to destroy it. DeleteMenu destroys it along with the item.
BOOL RemoveMenu(HMENU handle, UINT position, UINT flags)
{
    return takeItem(handle, position, flags, false);
}

BOOL DeleteMenu(HMENU handle, UINT position, UINT flags)
{
    return takeItem(handle, position, flags, true);
}

// Returns the previous check bit, MF_CHECKED or 0, or -1 if there is no such item. Flags without
// MF_CHECKED clear the mark.
DWORD CheckMenuItem(HMENU handle, UINT position, UINT flags)
{
    MenuItem* item = findMenuItem(handle, position, flags);
    if (!item)
        return static_cast<DWORD>(-1);
    DWORD old = item->state & MF_CHECKED;
    item->state = (item->state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

// Checks one item of the inclusive range and unchecks the others. Ids in the range that match no
// item are skipped, and the result is TRUE if at least one item was found.
BOOL CheckMenuRadioItem(HMENU handle, UINT first, UINT last, UINT check, UINT flags)
{
    bool any = false;
    for (UINT i = first; i <= last; ++i) {
        if (MenuItem* item = findMenuItem(handle, i, flags)) {
            any = true;
            if (i == check) {
                item->state |= MF_CHECKED;
                item->type |= MFT_RADIOCHECK;
            } else {
                item->state &= ~MF_CHECKED;
            }
        }
        // Leaving here, rather than by the loop condition, stops `i` from wrapping to 0 when
        // `last` is the largest UINT, where `i <= last` would never be false.
        if (i == last)
            break;
    }
    return any ? TRUE : FALSE;
}

// Returns the previous grayed and disabled bits, or -1 if the item is not found, so a result of 0
// means the item was enabled, not that the call failed.
BOOL EnableMenuItem(HMENU handle, UINT position, UINT flags)
{
    MenuItem* item = findMenuItem(handle, position, flags);
    if (!item)
        return -1;
    UINT old = item->state & (MF_GRAYED | MF_DISABLED);
    item->state = (item->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    // The bar is repainted only if the bits really changed, so code that sets the same state again
    // and again does not make it flicker.
    if (old != (item->state & (MF_GRAYED | MF_DISABLED))) {
        auto menu = findMenu(handle);
        if (menu && !menu->popup)
            menuChanged(handle);
    }
    return static_cast<BOOL>(old);
}

UINT GetMenuState(HMENU handle, UINT position, UINT flags)
{
    MenuItem* item = findMenuItem(handle, position, flags);
    if (!item)
        return static_cast<UINT>(-1);
    UINT state = item->state | item->type;
    // For a popup the result is packed: flags in the low byte, the submenu's item count above it.
    // A popup with no other flags and 3 items gives 0x300 | 0x10 = 0x310.
    if (item->submenu)
        state = (state & 0xFF) | (static_cast<UINT>(GetMenuItemCount(item->submenu)) << 8) | MF_POPUP;
    return state;
}

int GetMenuItemCount(HMENU handle)
{
    auto menu = findMenu(handle);
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return static_cast<int>(menu->items.size());
}

// Returns -1 for an item that opens a submenu as well as for a bad position; GetSubMenu tells the
// two apart.
UINT GetMenuItemID(HMENU handle, int position)
{
    auto menu = findMenu(handle);
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& item = menu->items[static_cast<size_t>(position)];
    return item.submenu ? static_cast<UINT>(-1) : item.id;
}

HMENU GetSubMenu(HMENU handle, int position)
{
    auto menu = findMenu(handle);
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return nullptr;
    return menu->items[static_cast<size_t>(position)].submenu;
}

// Returns the text length without the terminator. A null buffer or a size of 0 or less asks for
// the full length only.
int GetMenuStringA(HMENU handle, UINT position, char* buffer, int size, UINT flags)
{
    MenuItem* item = findMenuItem(handle, position, flags);
    if (!item)
        return 0;
    if (!buffer || size <= 0)
        return static_cast<int>(item->text.size());
    // One byte is kept for the terminator. For "Save As" (7 characters) and size 5, n is min(4, 7)
    // = 4, so the buffer receives "Save" and 4 is returned.
    int n = std::min<int>(size - 1, static_cast<int>(item->text.size()));
    std::memcpy(buffer, item->text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

BOOL GetMenuItemInfoA(HMENU handle, UINT position, BOOL byPosition, MENUITEMINFOA* info)
{
    MenuItem* item = findMenuItem(handle, position, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!item || !info)
        return FALSE;
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = item->type;
    if (info->fMask & MIIM_STATE)
        info->fState = item->state;
    if (info->fMask & MIIM_ID)
        info->wID = item->id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = item->submenu;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = item->data;
    if (info->fMask & MIIM_BITMAP)
        info->hbmpItem = item->bitmap;
    if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
        // On input cch is the buffer's capacity including the terminator; on output it is the
        // length copied without it. With no buffer it reports the full length, so a caller can ask
        // first, allocate cch + 1 bytes and call again. The same structure must have cch reset
        // before each reuse.
        if (info->dwTypeData && info->cch > 0) {
            UINT n = std::min<UINT>(info->cch - 1, static_cast<UINT>(item->text.size()));
            std::memcpy(info->dwTypeData, item->text.data(), n);
            info->dwTypeData[n] = '\0';
            info->cch = n;
        } else {
            info->cch = static_cast<UINT>(item->text.size());
        }
    }
    return TRUE;
}

BOOL SetMenuItemInfoA(HMENU handle, UINT position, BOOL byPosition, const MENUITEMINFOA* info)
{
    MenuItem* item = findMenuItem(handle, position, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!item || !info)
        return FALSE;
    applyItemInfo(*item, *info);
    menuChanged(handle);
    return TRUE;
}

// Works like InsertMenuA, except that an id which is not found appends the item to the end of
// `handle` instead of failing.
BOOL InsertMenuItemA(HMENU handle, UINT position, BOOL byPosition, const MENUITEMINFOA* info)
{
    auto menu = findMenu(handle);
    if (!menu || !info)
        return FALSE;
    MenuItem item;
    applyItemInfo(item, *info);
    HMENU holder = handle;
    int index = static_cast<int>(menu->items.size());
    if (byPosition) {
        if (position < menu->items.size())
            index = static_cast<int>(position);
    } else if (!findMenuItem(handle, position, MF_BYCOMMAND, &holder, &index)) {
        holder = handle;
        index = static_cast<int>(menu->items.size());
    }
    auto target = findMenu(holder);
    target->items.insert(target->items.begin() + index, std::move(item));
    menuChanged(handle);
    return TRUE;
}

// Sets the single default item of this menu; submenus are not searched. The old default is cleared
// before the lookup, so position -1 means no default, and a lookup that fails also leaves none.
BOOL SetMenuDefaultItem(HMENU handle, UINT position, UINT byPosition)
{
    auto menu = findMenu(handle);
    if (!menu)
        return FALSE;
    for (auto& item : menu->items)
        item.state &= ~MFS_DEFAULT;
    if (position == static_cast<UINT>(-1))
        return TRUE;
    MenuItem* item = nullptr;
    if (byPosition) {
        if (position < menu->items.size())
            item = &menu->items[position];
    } else {
        for (auto& it : menu->items)
            if (it.id == position)
                item = &it;
    }
    if (!item)
        return FALSE;
    item->state |= MFS_DEFAULT;
    return TRUE;
}

// Returns the index or the id of the first item marked as default, or -1 if there is none. Only
// this menu is looked at, not its submenus.
UINT GetMenuDefaultItem(HMENU handle, UINT byPosition, UINT)
{
    auto menu = findMenu(handle);
    if (!menu)
        return static_cast<UINT>(-1);
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (menu->items[i].state & MFS_DEFAULT)
            return byPosition ? static_cast<UINT>(i) : menu->items[i].id;
    return static_cast<UINT>(-1);
}

HMENU GetMenu(HWND hwnd)
{
    auto w = findWindow(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

// Attaches a menu bar to a top-level window, or removes it when `handle` is null. The previous
// menu is only unlinked, not destroyed, so its handle stays valid and remains the caller's to
// destroy.
BOOL SetMenu(HWND hwnd, HMENU handle)
{
    auto w = windowOrError(hwnd);
    if (!w || (w->style & WS_CHILD))
        return FALSE;
    if (handle && !findMenu(handle)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // The old menu's link is cleared before the new one is set. In the other order, setting the
    // same menu again would leave it with no window, and later changes to it would not repaint the
    // bar.
    if (auto old = findMenu(w->menu))
        old->window = nullptr;
    w->menu = handle;
    if (auto menu = findMenu(handle))
        menu->window = hwnd;
    // The menu bar changes the non-client area.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd)
{
    auto w = windowOrError(hwnd);
    if (!w || !hasMenuBar(*w))
        return FALSE;
    // RDW_FRAME includes the non-client area, where the bar is drawn, and RDW_NOCHILDREN keeps the
    // child windows from being repainted for a change that does not touch them.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
    return TRUE;
}

HMENU LoadMenuIndirectA(const void* menuTemplate)
{
    if (!menuTemplate)
        return nullptr;
    // The template's size is not given; a classic or extended template is read up to a limit.
    auto parsed = platform::decodeMenu(
        std::string_view(static_cast<const char*>(menuTemplate), 64 * 1024));
    if (!parsed)
        return nullptr;
    return buildMenu(parsed->items, false);
}

HMENU LoadMenuA(HINSTANCE instance, const char* name)
{
    if (!name)
        return nullptr;
    auto bytes = platform::ResourceModules::find(instance, platform::ResourceId(RT_MENU_ID),
                                                 platform::ResourceId::fromArgument(name));
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto parsed = platform::decodeMenu(*bytes);
    if (!parsed) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HMENU menu = buildMenu(parsed->items, false);
    // The top-level help id is stored in the template itself; buildMenu has already set those of
    // the popups from their items.
    findMenu(menu)->helpId = parsed->helpId;
    return menu;
}

// ---- accelerators ----

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count)
{
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto table = std::make_shared<AcceleratorTable>();
    // The entries are copied, so the caller's array need not outlive this call. LoadAcceleratorsA
    // relies on that when it passes a local vector.
    table->entries.assign(entries, entries + count);
    return toHandle<HACCEL>(accelerators().add(table));
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    return accelerators().remove(handleValue(table)) ? TRUE : FALSE;
}

// With a null `entries` this returns the number of entries in the table, which tells the caller
// how large an array to allocate.
int CopyAcceleratorTableA(HACCEL handle, ACCEL* entries, int count)
{
    auto table = accelerators().get(handleValue(handle));
    if (!table)
        return 0;
    if (!entries)
        return static_cast<int>(table->entries.size());
    int n = std::min<int>(count, static_cast<int>(table->entries.size()));
    std::copy_n(table->entries.begin(), n, entries);
    return n;
}

HACCEL LoadAcceleratorsA(HINSTANCE instance, const char* name)
{
    if (!name)
        return nullptr;
    auto bytes = platform::ResourceModules::find(instance,
                                                 platform::ResourceId(RT_ACCELERATOR_ID),
                                                 platform::ResourceId::fromArgument(name));
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto parsed = platform::decodeAccelerators(*bytes);
    // An empty table is reported as bad data here, before CreateAcceleratorTableA would reject its
    // count of 0 as an invalid parameter.
    if (!parsed || parsed->empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    std::vector<ACCEL> entries;
    for (const auto& e : *parsed)
        entries.push_back({e.flags, e.key, e.command});
    return CreateAcceleratorTableA(entries.data(), static_cast<int>(entries.size()));
}

// Turns a key message into WM_COMMAND if an accelerator matches. The first matching entry decides.
// A result of 1 means the message was consumed and the caller should not translate or dispatch it;
// this includes a match whose menu item is disabled, where no command is sent.
int TranslateAcceleratorA(HWND hwnd, HACCEL handle, MSG* msg)
{
    auto table = accelerators().get(handleValue(handle));
    if (!table || !msg || !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    // GetKeyState reports a key that is down in the high bit of a SHORT, so a negative value means
    // pressed.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    // A system key message is not always an Alt one: keys pressed while no window has the focus
    // come as WM_SYSKEYDOWN too. The context bit of the message says whether Alt was down.
    constexpr LPARAM kAltDown = LPARAM(1) << 29;
    bool alt = GetKeyState(VK_MENU) < 0 ||
               ((msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSCHAR) &&
                (msg->lParam & kAltDown));
    for (const ACCEL& a : table->entries) {
        bool matches;
        if (a.fVirt & FVIRTKEY) {
            // Modifiers must match exactly, both ways: an entry for Ctrl+S does not fire while
            // Shift is also down, which lets Ctrl+Shift+S be a separate command.
            matches = keyDown && a.key == msg->wParam && ((a.fVirt & FSHIFT) != 0) == shift &&
                      ((a.fVirt & FCONTROL) != 0) == control && ((a.fVirt & FALT) != 0) == alt;
        } else {
            // A character entry is compared with the character already produced, in which Shift
            // and Ctrl have had their effect ('a' and 'A' differ), so only Alt is compared
            // separately.
            matches = character && a.key == msg->wParam && ((a.fVirt & FALT) != 0) == alt;
        }
        if (!matches)
            continue;
        // A command of the window's menu is offered to the menu first, and not sent when the
        // item is disabled.
        HMENU bar = GetMenu(hwnd);
        HMENU holder = nullptr;
        int position = 0;
        if (MenuItem* item = bar ? findMenuItem(bar, a.cmd, MF_BYCOMMAND, &holder, &position)
                                 : nullptr) {
            SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
            if (holder != bar)
                SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(holder), 0);
            // The window may enable, disable, add or remove items while handling the messages
            // above, so the earlier pointer may be stale. The item is looked up again and its
            // state is judged only now.
            item = findMenuItem(bar, a.cmd, MF_BYCOMMAND);
            if (!item || (item->state & (MF_GRAYED | MF_DISABLED)))
                return 1;
        }
        // The 1 in the high word marks the command as coming from an accelerator; a menu choice
        // has 0 there. Command 100 is sent as 0x00010064.
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
