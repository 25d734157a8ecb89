/*
 * Wraps menu handles in CMenu objects through a per-thread map, with the same split between owners
 * and temporary wrappers as the GDI objects. Attach and Detach also maintain a list of owned
 * menus, which ownerDrawMenuOf searches for the menu holding an item. A third table keeps one
 * system menu for each window, built on first request.
 */
#include "platform/framework/Menu.h"

#include <unordered_map>

#include "platform/framework/HandleMap.h"
#include "platform/framework/WinApp.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

// Clearing the handle makes the DestroyMenu call in ~CMenu return early, so deleting a wrapper
// leaves the menu alive.
thread_local fw::HandleMap<HMENU, CMenu> t_menus([](CMenu* m) { m->m_hMenu = nullptr; });
// Owns its CMenu objects; systemMenuOf creates and deletes them.
thread_local std::unordered_map<HWND, CMenu*> t_systemMenus;
thread_local std::vector<CMenu*> t_attached;  // permanent menus, for owner-draw lookups

void remember(CMenu* m) { t_attached.push_back(m); }
void forget(CMenu* m) { std::erase(t_attached, m); }

}  // namespace

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandle(HMENU menu)
{
    return t_menus.fromHandle(menu, [menu] {
        auto* m = new CMenu;
        m->m_hMenu = menu;
        return m;
    });
}

CMenu* CMenu::FromHandlePermanent(HMENU menu) { return menu ? t_menus.permanent(menu) : nullptr; }

void CMenu::DeleteTempMap()
{
    t_menus.deleteTemporary();
}

BOOL CMenu::Attach(HMENU menu)
{
    if (!menu || m_hMenu)
        return FALSE;
    m_hMenu = menu;
    t_menus.setPermanent(menu, this);
    // Paired with forget in Detach, which the destructor reaches through DestroyMenu; otherwise
    // the list would hold a dangling pointer.
    remember(this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    if (menu) {
        t_menus.removePermanent(menu, this);
        forget(this);
    }
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id))); }
BOOL CMenu::LoadMenu(const char* name) { return Attach(::LoadMenuA(AfxGetResourceHandle(), name)); }

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Destroying a menu also destroys its submenus, so a CMenu that owns a popup must be detached
    // once the popup is inserted into a parent.
    return ::DestroyMenu(Detach());
}

// With MF_POPUP, idOrPopup carries the submenu's handle instead of a command id.
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, const char* item)
{
    return ::AppendMenuA(m_hMenu, flags, idOrPopup, item);
}
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const char* item)
{
    return ::InsertMenuA(m_hMenu, position, flags, idOrPopup, item);
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const char* item)
{
    return ::ModifyMenuA(m_hMenu, position, flags, idOrPopup, item);
}
// Takes the item out but leaves its submenu alive, whereas DeleteMenu destroys the submenu as
// well.
BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
UINT CMenu::CheckMenuItem(UINT item, UINT check) { return ::CheckMenuItem(m_hMenu, item, check); }
UINT CMenu::EnableMenuItem(UINT item, UINT enable)
{
    // An item that does not exist yields -1, which arrives here as the largest UINT value.
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, enable));
}
BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags)
{
    return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
}
UINT CMenu::GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    char buffer[512];
    int n = ::GetMenuStringA(m_hMenu, item, buffer, sizeof buffer, flags);
    // The buffer holds at most 511 characters plus the terminator, so longer text is cut. A result
    // of zero or less produces an empty string.
    text = CString(buffer, n > 0 ? n : 0);
    return n;
}

// Returns null if the item opens no submenu; otherwise usually a temporary wrapper, not to be kept
// past the idle step.
CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition) { return ::SetMenuDefaultItem(m_hMenu, item, byPosition); }

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect)
{
    // With TPM_RETURNCMD the result is the chosen command id, zero meaning none, and not just
    // success.
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner->GetSafeHwnd(), rect);
}

CMenu* fw::ownerDrawMenuOf(UINT itemId)
{
    for (CMenu* m : t_attached) {
        UINT state = ::GetMenuState(m->m_hMenu, itemId, MF_BYCOMMAND);
        // The search by command also covers submenus. The -1 test must come first, because a
        // missing item has all bits set and would pass the owner-draw test.
        if (state != static_cast<UINT>(-1) && (state & MF_OWNERDRAW))
            return m;
    }
    return nullptr;
}

// The table keeps ownership of the returned menu, so callers must not delete it. A revert request
// discards the stored menu and returns null; the next ordinary call builds a fresh one.
CMenu* fw::systemMenuOf(HWND hwnd, BOOL revert)
{
    auto it = t_systemMenus.find(hwnd);
    // Also drops the entry of a window that is gone, since its handle value may later belong to a
    // new window.
    if (it != t_systemMenus.end() && (revert || !::IsWindow(hwnd))) {
        delete it->second;
        t_systemMenus.erase(it);
        // Erasing invalidated the iterator; setting it to the end makes the code below treat the
        // menu as absent.
        it = t_systemMenus.end();
    }
    if (revert)
        return nullptr;
    if (it == t_systemMenus.end()) {
        auto* menu = new CMenu;
        menu->CreatePopupMenu();
        menu->AppendMenu(MF_STRING, SC_RESTORE, "&Restore");
        menu->AppendMenu(MF_STRING, SC_MOVE, "&Move");
        menu->AppendMenu(MF_STRING, SC_SIZE, "&Size");
        menu->AppendMenu(MF_STRING, SC_MINIMIZE, "Mi&nimize");
        menu->AppendMenu(MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
        it = t_systemMenus.emplace(hwnd, menu).first;
    }
    return it->second;
}
