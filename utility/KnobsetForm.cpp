/*
 * Shows two check boxes, saves them on OK without ending the dialog and, when given a delay,
 * closes itself by a timer. OnOK reads the boxes afresh at each press and hands them to
 * saveKnobsetOptions, whose result picks both the message and its icon.
 */
#include "utility/KnobsetForm.h"

#include "platform/gui/Display.h"
#include "platform/os/MessageBox.h"
#include "utility/BrutilResources.h"
#include "utility/KnobsetOptions.h"

namespace kez {

namespace {

constexpr UINT_PTR kCloseTimer = 1;

}  // namespace

BEGIN_MESSAGE_MAP(KnobsetForm, CDialog)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

KnobsetForm::KnobsetForm(std::string folder, unsigned closeAfterMs)
    : CDialog(IDD_KNOBSET, nullptr), folder_(std::move(folder)), closeAfterMs_(closeAfterMs)
{
}

BOOL KnobsetForm::OnInitDialog()
{
    CDialog::OnInitDialog();
    LOGFONTA font{};
    if (CFont* dialogFont = GetFont())
        dialogFont->GetLogFont(&font);
    // Only the weight is changed, so face and size stay the dialog's own.
    font.lfWeight = FW_BOLD;
    if (boldFont_.CreateFontIndirect(&font))
        for (int id : {IDC_KNOBSET_LABEL, IDC_DISABLE_ESTIMATING, IDC_DISABLE_MAINTENANCE})
            if (CWnd* control = GetDlgItem(id))
                control->SetFont(&boldFont_, FALSE);
    CheckDlgButton(IDC_DISABLE_ESTIMATING, BST_CHECKED);
    CheckDlgButton(IDC_DISABLE_MAINTENANCE, BST_CHECKED);
    CenterWindow();
    if (closeAfterMs_ > 0)
        SetTimer(kCloseTimer, closeAfterMs_);
    return TRUE;
}

void KnobsetForm::OnOK()
{
    // CDialog::OnOK is not called, as it would end the dialog; the form stays open for another
    // save.
    KnobsetChoice choice;
    choice.disableEstimating = IsDlgButtonChecked(IDC_DISABLE_ESTIMATING) == BST_CHECKED;
    choice.disableMaintenance = IsDlgButtonChecked(IDC_DISABLE_MAINTENANCE) == BST_CHECKED;
    KnobsetResult result = saveKnobsetOptions(folder_, choice);
    MessageBoxA(m_hWnd, knobsetMessage(result, folder_).c_str(), "Knobset2",
                MB_OK | (result == KnobsetResult::Saved ? 0 : MB_ICONEXCLAMATION));
}

void KnobsetForm::OnTimer(UINT_PTR id)
{
    if (id != kCloseTimer)
        return CDialog::OnTimer(id);
    // The timer repeats until killed, so it is stopped before the redraw and the closing.
    KillTimer(kCloseTimer);
    RedrawWindow();
    EndDialog(IDCANCEL);
}

void KnobsetForm::OnDestroy()
{
    // Done ahead of the base class, while m_hWnd still names the window.
    platform::Display::finish(m_hWnd);
    CDialog::OnDestroy();
}

}  // namespace kez
