#pragma once
// What the dialog tests ask of a dialog's controls, by id.

#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"

namespace kez::test {

inline bool visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)); }

// Double-clicks a line of a list box.
inline void doubleClickLine(HWND dialog, int list, int index)
{
    HWND box = GetDlgItem(dialog, list);
    RECT r{};
    SendMessageA(box, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    platform::Robot::clickAt(box, middle);
    platform::Robot::clickAt(box, middle);
}

}  // namespace kez::test
