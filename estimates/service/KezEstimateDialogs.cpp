/*
 * Asks what to do with an unsaved estimate when a hand-over waits, and gives the answer to the
 * estimate code through the dialogs object that registerEstimateDialogs installs.
 */
#include "estimates/service/KezEstimateDialogs.h"

#include "platform/framework/WinApp.h"

namespace kez {

BOOL DreEstimateSave::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckRadioButton(UseCurrent, SaveFirst, UseCurrent);
    return TRUE;
}

void DreEstimateSave::OnOK()
{
    switch (GetCheckedRadioButton(UseCurrent, SaveFirst)) {
    case Discard: choice_ = EstimateDialogs::HandOverSave::Discard; break;
    case SaveFirst: choice_ = EstimateDialogs::HandOverSave::SaveFirst; break;
    default: choice_ = EstimateDialogs::HandOverSave::KeepCurrent; break;
    }
    CDialog::OnOK();
}

EstimateDialogs::HandOverSave KezEstimateDialogs::askHandOverSave()
{
    DreEstimateSave dialog(AfxGetMainWnd());
    // Leaving by anything but OK gives Cancelled, whichever button was checked.
    if (dialog.DoModal() != IDOK)
        return HandOverSave::Cancelled;
    return dialog.choice();
}

void registerEstimateDialogs()
{
    // Static, so the pointer handed over stays valid after this function returns.
    static KezEstimateDialogs dialogs;
    setEstimateDialogs(&dialogs);
}

}  // namespace kez
