#pragma once
// Reading a tree view through its messages, for the window system's own users of one (the
// folder browser, the robot).

#include <string>

#include "platform/gui/CommCtrl.h"

namespace platform::gui {

// The item in `relation` (TVGN_ROOT, TVGN_NEXT, TVGN_CHILD, TVGN_CARET, ...) to `item`.
inline HTREEITEM treeItem(HWND tree, UINT relation, HTREEITEM item = nullptr)
{
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

inline std::string treeItemText(HWND tree, HTREEITEM item)
{
    char text[512] = {};
    TVITEMA get{};
    get.mask = TVIF_TEXT;
    get.hItem = item;
    get.pszText = text;
    get.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get));
    return text;
}

}  // namespace platform::gui
