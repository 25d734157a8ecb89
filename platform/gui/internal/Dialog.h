#pragma once
// The dialog manager's own state of a dialog, shared by its creation and procedure
// (DialogManager.cpp) and its keyboard handling (DialogKeyboard.cpp).

#include <optional>
#include <string>

#include "platform/gui/Dialogs.h"
#include "platform/resources/ResourceTemplates.h"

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

// A dialog template from a resource pack, by name or number: the instance's, else the
// program's. Null with the last error set when it is missing or malformed.
std::optional<DialogTemplate> loadDialogTemplate(HINSTANCE instance, const char* name);
// The resource number of a template name (0 for a name given as text).
DWORD dialogTemplateNumber(const char* name);

// An item of a template built in code: a visible child with the class atom (or, with atom 0,
// the class name in `title`'s place given by `className`).
DialogItemTemplate dialogItem(WORD classAtom, DWORD style, int id, short x, short y, short cx,
                              short cy, std::string title = {}, std::string className = {});

}  // namespace platform::gui
