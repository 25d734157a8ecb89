/*
 * Runs the dialogs around a note. runAnnotateDialog shows the warning when needed and then
 * AnnotateDialog, which writes text and date into the caller's note itself; the returned code only
 * tells the caller what to do with it. AnnoPlaceDlg is modeless and leaves its own ending to its
 * parent window.
 */
#include "images/display/AnnotationDialogs.h"

#include <vector>

#include "images/annotations/Annotation.h"
#include "platform/framework/WinApp.h"

namespace kez {

BEGIN_MESSAGE_MAP(AnnotateDialog, CDialog)
    ON_BN_CLICKED(AnnotateDialog::kDelete, OnDelete)
    ON_EN_UPDATE(AnnotateDialog::kText, OnUpdateNote)
END_MESSAGE_MAP()

AnnotateDialog::AnnotateDialog(Annotation& note, CWnd* parent)
    : CDialog(kTemplate, parent), note_(note)
{
}

std::string AnnotateDialog::text() const
{
    HWND edit = ::GetDlgItem(m_hWnd, kText);
    const int length = edit ? GetWindowTextLengthA(edit) : 0;
    // One extra zeroed character holds the terminator, and makes the result empty when the control
    // is missing.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    if (edit)
        GetWindowTextA(edit, buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
}

BOOL AnnotateDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::string date = note_.date;
    if (auto end = date.find('\n'); end != std::string::npos)
        date.erase(end);
    SetDlgItemText(kDate, date.c_str());
    SetDlgItemText(kText, note_.note.c_str());
    // Setting the text is no edit by the user.
    edited_ = false;
    const BOOL hasText = !note_.note.empty();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), hasText);
    ::EnableWindow(::GetDlgItem(m_hWnd, kDelete), hasText);
    // Equal start and end select nothing and put the caret behind the text: 3 and 3 for "abc".
    if (HWND edit = ::GetDlgItem(m_hWnd, kText)) {
        ::SetFocus(edit);
        ::SendMessageA(edit, EM_SETSEL, note_.note.size(), static_cast<LPARAM>(note_.note.size()));
    }
    // FALSE keeps the focus set above; TRUE would let the dialog manager move it.
    return FALSE;
}

void AnnotateDialog::OnUpdateNote()
{
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), !text().empty());
    edited_ = true;
}

void AnnotateDialog::OnOK()
{
    // An unedited note keeps its old date.
    if (edited_) {
        note_.note = text();
        note_.date = annotationDateNow();
    }
    EndDialog(IDOK);
}

void AnnotateDialog::OnDelete()
{
    if (AfxMessageBox(IDS_ANNO_CONFIRM_DELETE, MB_YESNO | MB_ICONINFORMATION | MB_HELP,
                      IDH_ANNO_CONFIRM_DELETE) != IDYES)
        return;
    // Deletion ends with IDCANCEL as a plain cancel does; only this flag tells them apart.
    deleted_ = true;
    EndDialog(IDCANCEL);
}

BOOL AnnotationChangedDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* icon = GetDlgItem(IDC_ANNO_CHANGED_ICON))
        icon->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_ERROR)));
    return TRUE;
}

int runAnnotateDialog(Annotation& note)
{
    if (note.isChanged()) {
        AnnotationChangedDialog warning;
        warning.DoModal();
    }
    AnnotateDialog dialog(note);
    const INT_PTR result = dialog.DoModal();
    // OK on a changed note gives 1 even without an edit; on an unchanged one it gives 3 unless the
    // text was edited.
    if (result == IDOK)
        return note.isChanged() || dialog.textEdited() ? 1 : 3;
    if (result == IDCANCEL)
        return dialog.deleteChosen() ? 2 : 3;
    if (result == AnnotateDialog::kDelete)
        return 2;
    return 3;
}

AnnoPlaceDlg* AnnoPlaceDlg::open(CWnd& owner)
{
    auto* dialog = new AnnoPlaceDlg(&owner);
    if (!dialog->Create(kTemplate, &owner)) {
        delete dialog;
        return nullptr;
    }
    // Shown without activation, so the window in which the user picks the place stays active.
    dialog->ShowWindow(SW_SHOWNOACTIVATE);
    return dialog;
}

void AnnoPlaceDlg::OnCancel()
{
    // Posted, not sent, so this handler has returned before the command is handled and the dialog
    // destroyed.
    if (m_pParentWnd && m_pParentWnd->m_hWnd)
        m_pParentWnd->PostMessage(WM_COMMAND, kEndPlacingCommand);
}

}  // namespace kez
