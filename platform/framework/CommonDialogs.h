#pragma once
// The framework's common dialogs: CFileDialog over the file dialogs and CFontDialog over the
// font dialog of the window system (platform/gui/FileDialog.h, FontDialog.h).
//
// DoModal runs the window system's dialog with the object as the dialog window's framework
// object: the dialog's messages go through the object's message map first, so a derived class
// may handle its controls' notifications (ON_CBN_SELCHANGE, ON_BN_CLICKED, ...) and pass a
// message on to the dialog's own handling with Default(). OnInitDialog runs after the dialog
// has filled its controls; OnOK reads the members (UpdateData) and then lets the dialog check
// and take the choice, OnCancel lets it end. DoModal answers IDOK or IDCANCEL (also when the
// dialog could not be made: CommDlgExtendedError then says why).
//
//     CFontDialog dialog(&font, CF_SCREENFONTS);
//     if (dialog.DoModal() == IDOK)
//         use(dialog.GetFaceName(), dialog.GetSize());   // font now holds the choice
//
// CFileDialog's filter is a text of pairs separated by '|' and ended by "||":
// "Data bases (*.adb)|*.adb|All files (*.*)|*.*||".

#include <string>

#include "platform/framework/Dialog.h"
#include "platform/framework/String.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/FontDialog.h"

class CDC;
class CDocTemplate;

// What the framework's common dialogs share: the dialog window belongs to the window system's
// common dialog, which does the work; the object adds its message map.
class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* parent = nullptr);

    void OnOK() override;
    void OnCancel() override;

protected:
    // Runs the window system's dialog with this object attached to its window; `show` calls
    // it and answers what it answered.
    template <typename Show>
    INT_PTR runAttached(Show show);
    LRESULT HandleCommonInitDialog(WPARAM wParam, LPARAM lParam);
    HWND ownerWindow() const;
    DECLARE_MESSAGE_MAP()
};

class CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // An open (TRUE) or save dialog; the default extension, the proposed file name, the
    // OFN_ flags and the filter are optional.
    explicit CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr,
                         const char* fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         const char* filter = nullptr, CWnd* parent = nullptr);

    INT_PTR DoModal() override;

    // The chosen file: its full path, its name, its extension (without '.'), its name without
    // the extension; and whether the read-only box was checked.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    BOOL GetReadOnlyPref() const;

    OPENFILENAMEA m_ofn{};
    BOOL m_bOpenFileDialog;

private:
    std::string filter_;
    std::string defaultExtension_;
    char file_[MAX_PATH] = {};
    char fileTitle_[MAX_PATH] = {};
};

class CFontDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFontDialog)
public:
    // Starts from `initial` when given (CF_INITTOLOGFONTSTRUCT), which also receives the
    // chosen font on OK; a printer's device context measures the sizes when given.
    explicit CFontDialog(LOGFONTA* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* printer = nullptr, CWnd* parent = nullptr);

    INT_PTR DoModal() override;

    // The font selected in the dialog while it shows.
    void GetCurrentFont(LOGFONTA* font);
    // The chosen font, after DoModal answered IDOK. GetSize is in tenths of a point.
    CString GetFaceName() const;
    CString GetStyleName() const;
    int GetSize() const;
    COLORREF GetColor() const;
    int GetWeight() const;
    BOOL IsStrikeOut() const;
    BOOL IsUnderline() const;
    BOOL IsBold() const;
    BOOL IsItalic() const;

    CHOOSEFONTA m_cf{};
    LOGFONTA m_lf{};

private:
    LOGFONTA* initial_;
    char style_[LF_FACESIZE] = {};
};

namespace fw {
// The file prompt the document commands use unless a program installs its own
// (setFilePrompt): a CFileDialog with the document template's filter and extension.
std::string promptWithFileDialog(CDocTemplate* docTemplate, bool open, const std::string& defaultName);
}  // namespace fw
