#pragma once
// CMenu: a framework object over a menu handle. Objects made by FromHandle are temporary (the
// idle step deletes them); one that was created or attached owns its menu and destroys it with
// itself unless it was detached first. Owner-drawn items call the virtual MeasureItem and
// DrawItem of the menu object that owns them (through the owner window's WM_MEASUREITEM and
// WM_DRAWITEM).

#include "platform/framework/Object.h"
#include "platform/framework/String.h"
#include "platform/gui/Menu.h"
#include "platform/gui/OwnerDraw.h"

class CWnd;

class CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu() = default;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return fw::opaque(this) ? m_hMenu : nullptr; }
    HMENU GetSafeHmenu() const { return fw::opaque(this) ? m_hMenu : nullptr; }
    static CMenu* FromHandle(HMENU menu);
    // The object attached to a menu (not a temporary one), or null.
    static CMenu* FromHandlePermanent(HMENU menu);
    static void DeleteTempMap();

    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(const char* name);
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const char* item = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const char* item = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const char* item = nullptr);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    UINT CheckMenuItem(UINT item, UINT check);
    UINT EnableMenuItem(UINT item, UINT enable);
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;
    BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);

    virtual void MeasureItem(MEASUREITEMSTRUCT* item) {}
    virtual void DrawItem(DRAWITEMSTRUCT* item) {}

};

namespace fw {
// The owner-drawn menu object holding an item id (WM_MEASUREITEM names no menu), or null.
CMenu* ownerDrawMenuOf(UINT itemId);
// The window's system menu as a menu object the program can add to; `revert` starts it over.
// Items chosen from it arrive as WM_SYSCOMMAND.
CMenu* systemMenuOf(HWND hwnd, BOOL revert);
}  // namespace fw
