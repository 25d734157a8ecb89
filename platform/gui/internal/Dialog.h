#pragma once
// The dialog manager's own state of a dialog, shared by its creation and procedure
// (DialogManager.cpp) and its keyboard handling (DialogKeyboard.cpp).

#include "platform/gui/Dialogs.h"

namespace platform::gui {

struct DialogInfo {
    HFONT font = nullptr;
    bool ownsFont = false;
    SIZE baseUnits{};
    int defaultId = 0;      // DM_SETDEFID; 0: the BS_DEFPUSHBUTTON of the template
    HWND savedFocus = nullptr;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
};

// The state of a window made by the dialog manager (null for other windows).
DialogInfo* dialogInfo(HWND hwnd);

// Moves the focus to a control as the dialog manager does: an edit gets all its text selected,
// and the default push button look follows the focus.
void setDialogFocus(HWND dialog, HWND control);
// Told by every control that gets the focus, however it got it.
void noteDialogFocus(HWND control);
// The id of the dialog's default push button (IDOK when it names none).
int defaultButtonId(HWND dialog);
// The dialog class (WC_DIALOG, "#32770").
void registerDialogClass();

}  // namespace platform::gui
