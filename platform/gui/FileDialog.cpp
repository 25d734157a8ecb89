// The file dialogs: GetOpenFileNameA and GetSaveFileNameA.

#include "platform/gui/FileDialog.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/gui/Input.h"
#include "platform/gui/internal/CommonDialog.h"
#include "platform/gui/internal/Dialog.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

namespace platform::gui {

namespace {

// Shows a modal dialog for choosing one file to open or save and writes the answer into the
// caller's OPENFILENAMEA. The two entry points check the structure and run a FileDialog over the
// built-in template or one the caller names. initialize() fills the controls, handle() turns list
// and combo box events into a new folder, pattern or name, and confirm() decides whether the name
// in edt1 is accepted. folder_ and pattern_ together decide what the file list shows. confirm()
// leaves its result in chosen_ and readOnly_, which store() copies out once the dialog has ended
// with IDOK.
struct Filter {
    std::string description;
    std::string patterns;  // "*.adb;*.bak"
};

// The pairs of a filter text, which ends with an empty text; a text of more than 64 KB is cut.
std::vector<Filter> parseFilters(const char* text)
{
    std::vector<Filter> filters;
    if (!text)
        return filters;
    constexpr size_t kLimit = 65536;
    size_t at = 0;
    auto next = [&]() {
        // The inner min keeps the subtraction from wrapping below zero once at has passed the
        // limit.
        size_t length = strnlen(text + at, kLimit - std::min(at, kLimit));
        std::string part(text + at, length);
        at += length + 1;
        return part;
    };
    // "Data bases (*.adb)\0*.adb;*.bak\0\0" gives a description of 18 characters, moves at to 19,
    // gives patterns of 11, moves at to 31 and stops at the empty text there. A description
    // without patterns is dropped.
    while (at < kLimit) {
        std::string description = next();
        if (description.empty() || at >= kLimit)
            break;
        std::string patterns = next();
        if (patterns.empty())
            break;
        filters.push_back({std::move(description), std::move(patterns)});
    }
    return filters;
}

bool matchesAny(const std::string& patterns, const std::string& name)
{
    size_t start = 0;
    while (start <= patterns.size()) {
        // Without a further ';' find() gives npos, which min turns into the end of the text. For
        // "*.adb;*.bak" end is 5 and then 11, so start becomes 6 and then 12, which ends the loop.
        size_t end = std::min(patterns.find(';', start), patterns.size());
        std::string_view pattern = trim(std::string_view(patterns).substr(start, end - start));
        if (!pattern.empty() && wildcardMatch(pattern, name))
            return true;
        start = end + 1;
    }
    return false;
}

bool hasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// Checks a single name, not a path. '*' and '?' pass here, so confirm() tests for them separately.
bool validFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
        // taken for control characters.
        return static_cast<unsigned char>(c) < 0x20 || std::strchr("<>|\":", c) != nullptr;
    });
}

// The default extension without a leading "*." or ".".
std::string defaultExtension(const char* text)
{
    // "*.adb" loses the star and then the dot, leaving "adb"; "adb" stays as it is, and null gives
    // an empty text.
    std::string_view ext = text ? std::string_view(text, strnlen(text, 256)) : std::string_view();
    if (ext.starts_with("*"))
        ext.remove_prefix(1);
    if (ext.starts_with("."))
        ext.remove_prefix(1);
    return std::string(ext);
}

// The text after the last dot: "a.b.c" gives "c", while "name" and "name." both give an empty
// text.
std::string extensionOf(std::string_view name)
{
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

// Cuts the text to size - 1 characters and always terminates it. A null buffer or size 0 is left
// alone, which lets store() pass an lpstrFileTitle that the caller did not supply; the size test
// also keeps size - 1 from wrapping.
void copyText(const std::string& text, char* buffer, DWORD size)
{
    if (!buffer || size == 0)
        return;
    size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

DialogTemplate fileTemplate(bool save, const char* title)
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.hasFont = true;
    t.pointSize = 8;
    t.face = "MS Shell Dlg";
    t.title = title ? title : save ? "Save As" : "Open";
    t.cx = 276;
    t.cy = 136;
    // Neither list has LBS_SORT, so the lines stay in the order they are added, with ".." ahead of
    // the subfolders.
    const DWORD list = LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
                       WS_BORDER | WS_TABSTOP;
    // In a Windows dialog the order of the items is also the tab order, and the & letter of a
    // label leads to the control that follows it, so each label stays ahead of its control. stc1
    // has SS_NOPREFIX because a folder name may itself contain '&'.
    t.items = {
        dialogItem(kStaticAtom, SS_LEFT, stc3, 6, 6, 90, 9, "File &name:"),
        dialogItem(kEditAtom, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, edt1, 6, 16, 96, 12),
        dialogItem(kListBoxAtom, list, lst1, 6, 32, 96, 68),
        dialogItem(kStaticAtom, SS_LEFT, -1, 112, 6, 96, 9, "&Folders:"),
        dialogItem(kStaticAtom, SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, stc1, 112, 18, 96, 9),
        dialogItem(kListBoxAtom, list, lst2, 112, 32, 96, 68),
        dialogItem(kStaticAtom, SS_LEFT, stc2, 6, 104, 96, 9,
                   save ? "Save file as &type:" : "List files of &type:"),
        dialogItem(kComboBoxAtom, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, cmb1, 6, 114, 96, 60),
        dialogItem(kStaticAtom, SS_LEFT, stc4, 112, 104, 96, 9, "Dri&ves:"),
        dialogItem(kComboBoxAtom, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, cmb2, 112, 114, 96, 80),
        dialogItem(kButtonAtom, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 218, 6, 50, 14, "OK"),
        dialogItem(kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 218, 24, 50, 14, "Cancel"),
        dialogItem(kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, pshHelp, 218, 46, 50, 14, "&Help"),
        dialogItem(kButtonAtom, BS_AUTOCHECKBOX | WS_TABSTOP, chx1, 218, 68, 54, 12, "&Read only"),
    };
    return t;
}

class FileDialog : public CommonDialog {
public:
    FileDialog(OPENFILENAMEA& ofn, bool save)
        : ofn_(ofn), save_(save), filters_(parseFilters(ofn.lpstrFilter)),
          defaultExtension_(defaultExtension(ofn.lpstrDefExt))
    {
        if (ofn.Flags & OFN_ENABLEHOOK) {
            hook = ofn.lpfnHook;
            hookParam = reinterpret_cast<LPARAM>(&ofn);
        }
    }

    // Puts the chosen file into the caller's structure.
    BOOL store() const;

protected:
    void initialize(HWND dialog) override;
    INT_PTR handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Read from the caller's structure at each use, so a change a hook makes to Flags while the
    // dialog is open takes effect.
    DWORD flags() const { return ofn_.Flags; }
    void openFolder(HWND dialog, const std::string& folder);
    void fillFiles(HWND dialog);
    void chooseDrive(HWND dialog);
    void confirm(HWND dialog) override;
    bool refuse(HWND dialog, const std::string& text);
    std::string selectedText(HWND dialog, int id) const;

    // A reference to the caller's structure, which has to stay alive until store() is done.
    OPENFILENAMEA& ofn_;
    bool save_;
    std::vector<Filter> filters_;
    std::string defaultExtension_;
    // Counts from 0, while nFilterIndex counts from 1. It keeps its value when a typed pattern
    // replaces pattern_.
    size_t filter_ = 0;
    // One or more patterns separated by ';'. This value shows files when the caller gives no
    // filters.
    std::string pattern_ = "*.*";
    // Changed only by openFolder(), so that the path shown, both lists and the drive box stay in
    // step with it.
    std::string folder_;
    std::string chosen_;
    bool readOnly_ = false;
};

void FileDialog::initialize(HWND dialog)
{
    // Bounded by nMaxFile, because the caller's buffer may have no terminator.
    std::string proposed(ofn_.lpstrFile, strnlen(ofn_.lpstrFile, ofn_.nMaxFile));
    std::string folder;
    if (ofn_.lpstrInitialDir && folderExists(ofn_.lpstrInitialDir))
        folder = fullPath(ofn_.lpstrInitialDir);
    // An existing lpstrInitialDir wins over the folder in lpstrFile, but the proposal is cut to
    // its name either way. A proposal with wildcards is kept whole.
    if (!folderPart(proposed).empty() && !hasWildcards(proposed)) {
        std::string full = fullPath(proposed);
        if (folder.empty() && folderExists(folderPart(full)))
            folder = fullPath(folderPart(full));
        proposed = namePart(full);
    }
    if (folder.empty())
        folder = fullPath(".");
    // fileTemplate() has set this title already, but a template named by the caller has not.
    if (ofn_.lpstrTitle)
        SetWindowTextA(dialog, ofn_.lpstrTitle);

    // The position in the combo box has to equal the index in filters_, since handle() uses one as
    // the other; the box has no CBS_SORT for that reason.
    for (const Filter& f : filters_)
        SendDlgItemMessageA(dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
    if (!filters_.empty()) {
        // With three filters, nFilterIndex 0 becomes 1 and gives filter_ 0, while 9 becomes 3 and
        // gives filter_ 2. The clamp needs at least one filter, which the test above ensures.
        filter_ = std::clamp<size_t>(ofn_.nFilterIndex, 1, filters_.size()) - 1;
        pattern_ = filters_[filter_].patterns;
        SendDlgItemMessageA(dialog, cmb1, CB_SETCURSEL, filter_, 0);
    }
    EnableWindow(GetDlgItem(dialog, cmb1), !filters_.empty());
    for (const Drive& drive : Drives::all()) {
        std::string text = std::string(1, asciiLower(drive.letter)) + ":";
        if (!drive.label.empty())
            text += " [" + drive.label + "]";
        auto at = SendDlgItemMessageA(dialog, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // The letter is kept as item data so that openFolder() and chooseDrive() need not take the
        // shown text apart.
        SendDlgItemMessageA(dialog, cmb2, CB_SETITEMDATA, static_cast<WPARAM>(at),
                            static_cast<LPARAM>(drive.letter));
    }
    showControl(dialog, chx1, !(flags() & OFN_HIDEREADONLY));
    CheckDlgButton(dialog, chx1, (flags() & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
    showControl(dialog, pshHelp, flags() & OFN_SHOWHELP);
    // One character is kept back for the terminator. A limit of 0 would mean no limit to an edit
    // control, hence 1 for a buffer of a single character.
    SendDlgItemMessageA(dialog, edt1, EM_LIMITTEXT, ofn_.nMaxFile > 1 ? ofn_.nMaxFile - 1 : 1, 0);
    // Comes after the drives and the pattern are set, because it selects the drive in cmb2 and
    // fills the file list through pattern_.
    openFolder(dialog, folder);
    SetDlgItemTextA(dialog, edt1, proposed.empty() ? pattern_.c_str() : proposed.c_str());
}

void FileDialog::openFolder(HWND dialog, const std::string& folder)
{
    folder_ = folder;
    SetDlgItemTextA(dialog, stc1, folder_.c_str());
    HWND folders = GetDlgItem(dialog, lst2);
    SendMessageA(folders, WM_SETREDRAW, FALSE, 0);
    SendMessageA(folders, LB_RESETCONTENT, 0, 0);
    // The parent of a root folder resolves to the root itself, so ".." is offered only below a
    // root.
    if (fullPath(joinPath(folder_, "..")) != folder_)
        SendMessageA(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
    for (const std::string& name : listFolder(folder_).folders)
        SendMessageA(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(folders, WM_SETREDRAW, TRUE, 0);
    // Turning redraw back on does not repaint what changed meanwhile, so the list is invalidated
    // as well.
    InvalidateRect(folders, nullptr, TRUE);
    int drives = static_cast<int>(SendDlgItemMessageA(dialog, cmb2, CB_GETCOUNT, 0, 0));
    int current = -1;
    // A path without a drive letter skips the loop and leaves current at -1, which clears the
    // selection in the drive box.
    for (int i = 0; i < drives && folder_.size() >= 2 && folder_[1] == ':'; ++i)
        if (SendDlgItemMessageA(dialog, cmb2, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
            asciiUpper(folder_[0]))
            current = i;
    SendDlgItemMessageA(dialog, cmb2, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
    fillFiles(dialog);
}

void FileDialog::fillFiles(HWND dialog)
{
    HWND files = GetDlgItem(dialog, lst1);
    SendMessageA(files, WM_SETREDRAW, FALSE, 0);
    SendMessageA(files, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : listFolder(folder_).files)
        if (matchesAny(pattern_, name))
            SendMessageA(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(files, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(files, nullptr, TRUE);
}

// Returns a copy, so the caller may refill the list afterwards. It is empty when nothing is
// selected.
std::string FileDialog::selectedText(HWND dialog, int id) const
{
    HWND list = GetDlgItem(dialog, id);
    auto index = SendMessageA(list, LB_GETCURSEL, 0, 0);
    auto length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (index < 0 || length < 0)
        return {};
    // LB_GETTEXT writes a terminator too, so the text gets one character more and is cut back
    // afterwards.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// Nothing changes until the root is known to exist, so folder_ still names the old folder when the
// drive turns out to be empty.
void FileDialog::chooseDrive(HWND dialog)
{
    auto index = SendDlgItemMessageA(dialog, cmb2, CB_GETCURSEL, 0, 0);
    if (index < 0)
        return;
    auto letter = static_cast<char>(SendDlgItemMessageA(dialog, cmb2, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    std::string root = std::string(1, letter) + ":\\";
    if (!folderExists(root)) {
        warn(dialog, "There is no disk in drive " + std::string(1, letter) +
                         ":.\nInsert a disk and try again.");
        // The combo box already shows the new drive; opening the old folder again selects the old
        // one.
        openFolder(dialog, folder_);  // back to the drive shown before
        return;
    }
    std::string current = fullPath(".");
    // With C:\DATA as the current directory, choosing C opens C:\DATA and choosing D opens D:\.
    openFolder(dialog, startsWithIgnoreCase(current, root.substr(0, 2)) ? current : root);
}

// Shows why a name was not accepted and puts the focus back into edt1. The dialog stays open
// because EndDialog is not called.
bool FileDialog::refuse(HWND dialog, const std::string& text)
{
    warn(dialog, text);
    // Sent as a message rather than by SetFocus so that the dialog manager also updates the
    // default button.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, edt1)), TRUE);
    return false;
}

// The tests run from the broadest reading of the input to the narrowest: the focused folder list,
// a pattern, a folder, then a file name. Only the last can end the dialog.
void FileDialog::confirm(HWND dialog)
{
    HWND focus = GetFocus();
    if (focus == GetDlgItem(dialog, lst2)) {
        if (std::string name = selectedText(dialog, lst2); !name.empty())
            openFolder(dialog, fullPath(joinPath(folder_, name)));
        return;
    }
    std::string text(trim(windowText(GetDlgItem(dialog, edt1))));
    if (text.empty()) {
        MessageBeep(0);
        return;
    }
    if (hasWildcards(text)) {
        // A pattern, perhaps in another folder, becomes the filter.
        if (std::string in = folderPart(text); !in.empty() || text.starts_with("\\")) {
            // An empty folder part with a leading backslash means the root, so "\\" stands in for
            // it.
            std::string folder = resolvePath(folder_, in.empty() ? "\\" : in);
            // Wildcards are accepted in the last part only; a pattern inside the folder part is
            // refused.
            if (hasWildcards(folder) || !folderExists(folder)) {
                refuse(dialog, text + "\nPath does not exist.\nCheck the path and try again.");
                return;
            }
            openFolder(dialog, folder);
        }
        // Replaces the whole pattern list, and matchesAny() splits it at ';', so a typed
        // "*.adb;*.bak" works too.
        pattern_ = namePart(text);
        fillFiles(dialog);
        SetDlgItemTextA(dialog, edt1, pattern_.c_str());
        return;
    }
    std::string target = resolvePath(folder_, text);
    if (folderExists(target)) {
        openFolder(dialog, target);
        SetDlgItemTextA(dialog, edt1, pattern_.c_str());
        return;
    }
    std::string name = namePart(target);
    if (!validFileName(name) || hasWildcards(target)) {
        refuse(dialog, text + "\nThe file name is not valid.");
        return;
    }
    // With the default "adb", "REPORT" becomes "REPORT.adb", while "REPORT." is kept, so a final
    // dot asks for no extension. This happens before the checks below so that they look at the
    // final name. back() is valid because an empty name was refused above.
    if (extensionOf(name).empty() && !defaultExtension_.empty() && name.back() != '.')
        target += "." + defaultExtension_;
    // Either flag makes must nonzero, so a missing folder is reported as such before the file
    // itself is looked for.
    DWORD must = flags() & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    if (must && !folderExists(fullPath(folderPart(target)))) {
        refuse(dialog, target + "\nPath does not exist.\nCheck the path and try again.");
        return;
    }
    bool exists = fileExists(target);
    if (!exists && (flags() & OFN_FILEMUSTEXIST)) {
        refuse(dialog, target + "\nFile not found.\nCheck the file name and try again.");
        return;
    }
    // Reached only without OFN_FILEMUSTEXIST, which has already refused a missing file. Any answer
    // but Yes keeps the dialog open.
    if (!exists && (flags() & OFN_CREATEPROMPT) &&
        warn(dialog, target + "\nThis file does not exist.\nDo you want to create it?",
             MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (exists && save_ && (flags() & OFN_OVERWRITEPROMPT) &&
        warn(dialog, target + " already exists.\nDo you want to replace it?",
             MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    // The result and the check box are stored before EndDialog, because store() has only these
    // fields to go by.
    chosen_ = target;
    readOnly_ = IsDlgButtonChecked(dialog, chx1) == BST_CHECKED;
    EndDialog(dialog, IDOK);
}

// TRUE marks a command as handled; other commands, including IDOK, are answered with FALSE.
INT_PTR FileDialog::handle(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_COMMAND)
        return FALSE;
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    switch (id) {
    case lst1:
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
            if (std::string name = selectedText(dialog, lst1); !name.empty())
                SetDlgItemTextA(dialog, edt1, name.c_str());
            if (code == LBN_DBLCLK) {
                // confirm() would open a selected folder instead of reading edt1 if the folder
                // list had the focus.
                SetFocus(GetDlgItem(dialog, edt1));
                confirm(dialog);
            }
        }
        return TRUE;
    case lst2:
        if (code == LBN_DBLCLK)
            if (std::string name = selectedText(dialog, lst2); !name.empty())
                openFolder(dialog, fullPath(joinPath(folder_, name)));
        return TRUE;
    case cmb1:
        if (code == CBN_SELCHANGE) {
            auto index = SendDlgItemMessageA(dialog, cmb1, CB_GETCURSEL, 0, 0);
            if (index >= 0 && static_cast<size_t>(index) < filters_.size()) {
                filter_ = static_cast<size_t>(index);
                pattern_ = filters_[filter_].patterns;
                // The text is replaced only when it is a pattern, so a name already typed survives
                // a change of filter.
                if (hasWildcards(windowText(GetDlgItem(dialog, edt1))))
                    SetDlgItemTextA(dialog, edt1, pattern_.c_str());
                fillFiles(dialog);
            }
        }
        return TRUE;
    case cmb2:
        if (code == CBN_SELCHANGE)
            chooseDrive(dialog);
        return TRUE;
    default: return FALSE;
    }
}

// It can be const although it writes, since ofn_ is a reference. The size test comes first, so a
// failure changes nothing in the structure's fields and only the first two bytes of the buffer.
BOOL FileDialog::store() const
{
    if (chosen_.size() + 1 > ofn_.nMaxFile) {
        if (ofn_.nMaxFile >= 2) {
            // The length includes the terminator: a path of 30 characters reports 31. It is copied
            // bytewise because a char buffer need not be aligned for a WORD.
            auto needed = static_cast<WORD>(std::min<size_t>(chosen_.size() + 1, 0xFFFF));
            std::memcpy(ofn_.lpstrFile, &needed, sizeof needed);
        }
        setCommonDialogError(FNERR_BUFFERTOOSMALL);
        return FALSE;
    }
    copyText(chosen_, ofn_.lpstrFile, ofn_.nMaxFile);
    std::string name = namePart(chosen_);
    std::string extension = extensionOf(name);
    // For "C:\DATA\A.ADB" the 13 characters less 5 for the name give offset 8, and less 3 for the
    // extension give 10.
    size_t offset = chosen_.size() - name.size();
    ofn_.nFileOffset = static_cast<WORD>(offset);
    ofn_.nFileExtension = static_cast<WORD>(extension.empty() ? chosen_.size()
                                                              : chosen_.size() - extension.size());
    copyText(name, ofn_.lpstrFileTitle, ofn_.nMaxFileTitle);
    if (!filters_.empty())
        ofn_.nFilterIndex = static_cast<DWORD>(filter_ + 1);
    // Both bits are cleared first, so an OFN_READONLY the caller passed in does not outlive a
    // cleared check box.
    ofn_.Flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
    if (readOnly_)
        ofn_.Flags |= OFN_READONLY;
    if (!defaultExtension_.empty() && !equalsIgnoreCase(extension, defaultExtension_))
        ofn_.Flags |= OFN_EXTENSIONDIFFERENT;
    if (!(ofn_.Flags & OFN_NOCHANGEDIR))
        SetCurrentDirectoryA(fullPath(folderPart(chosen_)).c_str());
    return TRUE;
}

BOOL runFileDialog(OPENFILENAMEA* ofn, bool save)
{
    // Clears an error left by an earlier call, so that a cancelled dialog reports 0.
    setCommonDialogError(0);
    // A structure that ends before pvReserved is accepted, as the last three fields are not read
    // here.
    if (!ofn || ofn->lStructSize < offsetof(OPENFILENAMEA, pvReserved)) {
        setCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        setCommonDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    FileDialog dialog(*ofn, save);
    const char* custom = (ofn->Flags & OFN_ENABLETEMPLATE) ? ofn->lpTemplateName : nullptr;
    if (dialog.run(ofn->hwndOwner, fileTemplate(save, ofn->lpstrTitle), ofn->hInstance, custom) != IDOK)
        return FALSE;
    return dialog.store();
}

}  // namespace

}  // namespace platform::gui

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return platform::gui::runFileDialog(ofn, false); }

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return platform::gui::runFileDialog(ofn, true); }
