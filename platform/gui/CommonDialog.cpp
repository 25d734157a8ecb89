// The common dialogs' shared run: template, hook and procedure.

#include "platform/gui/internal/CommonDialog.h"

#include <algorithm>

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/internal/Dialog.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

namespace platform::gui {

namespace {

// Runs a dialog for a CommonDialog object and routes its messages to that object. run leaves the
// object in a thread-local pointer, procedure picks it up at WM_INITDIALOG and stores it as a
// window property, and later messages find it through of. The caller's hook sees those later
// messages before the built-in handling, except WM_NCDESTROY. Two file helpers list a folder and
// turn typed text into a full path.
constexpr char kCommonDialogProperty[] = "KezCommonDialog";

// The dialog being made: WM_INITDIALOG finds it here before the property is set.
thread_local CommonDialog* t_starting = nullptr;

}  // namespace

CommonDialog* CommonDialog::of(HWND dialog)
{
    return dialog ? static_cast<CommonDialog*>(GetPropA(dialog, kCommonDialogProperty)) : nullptr;
}

INT_PTR CommonDialog::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    CommonDialog* self = of(dialog);
    if (message == WM_INITDIALOG) {
        // Messages that come before WM_INITDIALOG find no property and get FALSE. The pointer is
        // cleared as soon as it is taken, so it serves one dialog only.
        self = t_starting;
        t_starting = nullptr;
        if (!self)
            return FALSE;
        SetPropA(dialog, kCommonDialogProperty, self);
        self->initialize(dialog);
        // initialize has run by now, so the hook can change what it set up. The hook gets
        // hookParam here in place of lParam.
        return self->hook ? static_cast<INT_PTR>(self->hook(dialog, message, wParam, self->hookParam))
                          : TRUE;
    }
    if (!self)
        return FALSE;
    if (message == WM_NCDESTROY) {
        RemovePropA(dialog, kCommonDialogProperty);
        return FALSE;
    }
    // A nonzero answer ends the handling here, so a hook can even keep OK or Cancel from taking
    // effect.
    if (self->hook && self->hook(dialog, message, wParam, lParam))
        return TRUE;
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDOK: self->confirm(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case pshHelp: self->requestHelp(dialog); return TRUE;
        default: break;
        }
    }
    return self->handle(dialog, message, wParam, lParam);
}

INT_PTR CommonDialog::run(HWND owner, const DialogTemplate& builtIn, HINSTANCE instance,
                          const char* custom)
{
    std::optional<DialogTemplate> loaded;
    DWORD templateId = 0;
    if (custom) {
        loaded = loadDialogTemplate(instance, custom);
        // A custom template that cannot be loaded ends the call with -1 before any window is made.
        if (!loaded) {
            setCommonDialogError(CDERR_FINDRESFAILURE);
            return -1;
        }
        templateId = dialogTemplateNumber(custom);
    }
    t_starting = this;
    INT_PTR result = runDialogFromTemplate(instance, loaded ? *loaded : builtIn, owner, procedure, 0,
                                           templateId);
    t_starting = nullptr;
    if (result == -1)
        setCommonDialogError(CDERR_DIALOGFAILURE);
    return result;
}

int CommonDialog::warn(HWND dialog, const std::string& text, UINT type)
{
    return showMessageBox(dialog, text, windowText(dialog), type);
}

void CommonDialog::requestHelp(HWND dialog) const
{
    static const UINT helpMessage = RegisterWindowMessageA(HELPMSGSTRINGA);
    if (HWND owner = GetWindow(dialog, GW_OWNER))
        SendMessageA(owner, helpMessage, reinterpret_cast<WPARAM>(dialog), hookParam);
}

void CommonDialog::showControl(HWND dialog, int id, bool show)
{
    if (HWND control = GetDlgItem(dialog, id)) {
        ShowWindow(control, show ? SW_SHOWNA : SW_HIDE);
        // Disabled as well as hidden, because sendCommand in the dialog keyboard tests only
        // whether a control is enabled.
        EnableWindow(control, show);
    }
}

FolderEntries listFolder(const std::string& folder)
{
    FolderEntries entries;
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA(joinPath(folder, "*").c_str(), &found);
    // A folder that cannot be searched gives two empty lists rather than an error.
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? entries.folders : entries.files)
            .push_back(std::move(name));
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(entries.folders.begin(), entries.folders.end(), CaseInsensitiveLess{});
    std::sort(entries.files.begin(), entries.files.end(), CaseInsensitiveLess{});
    return entries;
}

std::string resolvePath(const std::string& folder, std::string_view text)
{
    bool absolute = text.starts_with("/") || text.starts_with("\\") ||
                    (text.size() >= 2 && text[1] == ':');
    // A path from the root takes the drive of the folder: with C:\Docs, \Temp becomes C:\Temp,
    // while \\server\share is not given a drive.
    if (absolute && text.starts_with("\\") && !text.starts_with("\\\\") && folder.size() >= 2 &&
        folder[1] == ':')
        return fullPath(folder.substr(0, 2) + std::string(text));
    return fullPath(absolute ? std::string(text) : joinPath(folder, text));
}

}  // namespace platform::gui
