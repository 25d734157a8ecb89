#pragma once
// The owner-drawn pop-up menu of the features: each item may carry a named bitmap left of its
// text, a bold title font and the "Jump" colour. A selected item shows a thin frame rather than
// an inverted background. The owner creates the pop-up menu (CreatePopupMenu) before appending.

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Menu.h"

namespace kez {

struct BmMenuItem {
    enum Flags { kJumpColor = 0x08, kTitle = 0x10 };
    int id = 0;
    int flags = 0;
    HBITMAP bitmap = nullptr;  // one of the named bitmaps, not owned
    std::string text;
};

class BmMenu : public CMenu {
public:
    BmMenu() = default;
    // Deletes the items and lets go of the menu handle without destroying the menu.
    ~BmMenu() override;

    // An owner-drawn item (menu flags plus MF_OWNERDRAW) with the named bitmap (none when the
    // name is not found), the text and, of the item flags, only kTitle and kJumpColor.
    void appendItem(UINT menuFlags, UINT id, const std::string& bitmapName, const std::string& text,
                    int itemFlags);
    // Forgets the first item record with the id.
    void removeItem(UINT id);
    // Deletes the menu item at a position (and its record, unless its id is 0).
    void deleteItemAt(UINT position);
    int widestItem() const;
    const std::vector<std::unique_ptr<BmMenuItem>>& items() const { return items_; }

    void MeasureItem(MEASUREITEMSTRUCT* item) override;
    void DrawItem(DRAWITEMSTRUCT* item) override;

    // The text of a title item starts here, 5 pixels higher than its text.
    static constexpr int kTitleExtraHeight = 5;

private:
    std::vector<std::unique_ptr<BmMenuItem>> items_;
};

}  // namespace kez
