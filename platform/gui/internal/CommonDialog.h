#pragma once
// What the file, font and folder dialogs share: a modal dialog of the dialog manager, made from
// a template built in code or from one the caller names in a resource pack, whose procedure
// offers every message to the caller's hook before the dialog's own handling (the hook's
// WM_INITDIALOG comes after the dialog has filled its controls and carries the caller's
// structure). The dialog window is an ordinary dialog, so a program may also subclass it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/Dialogs.h"
#include "platform/resources/ResourceTemplates.h"

namespace platform::gui {

using CommonDialogHook = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

class CommonDialog {
public:
    virtual ~CommonDialog() = default;

    // Runs the dialog modally from `builtIn`, or from the template `custom` names in
    // `instance`'s resource pack when it is not null. Answers the EndDialog result, or -1 when
    // the dialog could not be made (the common dialog error is then set).
    INT_PTR run(HWND owner, const DialogTemplate& builtIn, HINSTANCE instance = nullptr,
                const char* custom = nullptr);

    // The common dialog a dialog window belongs to (null for other windows).
    static CommonDialog* of(HWND dialog);

    CommonDialogHook hook = nullptr;
    LPARAM hookParam = 0;  // what the hook's WM_INITDIALOG gets

protected:
    // Fills the controls on WM_INITDIALOG.
    virtual void initialize(HWND dialog) = 0;
    // OK: checks the choice and ends the dialog with IDOK, or tells the user why not.
    virtual void confirm(HWND dialog) = 0;
    // The dialog's own handling of a message other than WM_INITDIALOG and the commands of
    // OK, Cancel (which ends the dialog with IDCANCEL) and Help (requestHelp): TRUE when
    // handled.
    virtual INT_PTR handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // A message box over the dialog with its title as the caption.
    static int warn(HWND dialog, const std::string& text,
                    UINT type = MB_OK | MB_ICONEXCLAMATION);
    // The Help button: the registered message HELPMSGSTRING to the owner, with the caller's
    // structure.
    void requestHelp(HWND dialog) const;
    // Shows or hides a control, which then takes no part in the tab order either.
    static void showControl(HWND dialog, int id, bool show);

private:
    static INT_PTR procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};

// The entries of a folder (a Windows-style path), without "." and "..", each list in the order
// of the names without regard to case.
struct FolderEntries {
    std::vector<std::string> folders;
    std::vector<std::string> files;
};
FolderEntries listFolder(const std::string& folder);

// A typed path, taken in the folder unless it is absolute ("\\x" is on the folder's drive).
std::string resolvePath(const std::string& folder, std::string_view text);

}  // namespace platform::gui
