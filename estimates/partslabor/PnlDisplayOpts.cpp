/*
 * Runs the parts-and-labor display options dialog on an EstimateSetup it holds itself.
 * OnInitDialog fills the buttons from the setup, a click on a Show Time button reapplies the rule
 * that ties Use Time to it, and OnOK writes the buttons back, saving and sending the change
 * command only if the setup reports a modification. Cancelling does not reach OnOK, so nothing is
 * stored then.
 */
#include "estimates/partslabor/PnlDisplayOpts.h"

#include "estimates/EstimateSetup.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/PartsLaborResources.h"
#include "shell/services/AppCommandSeams.h"

namespace kez {

PnlDisplayOpts::PnlDisplayOpts(bool estimating, CWnd* parent)
    : CDialog(estimating ? IDD_PNL_OPTIONS_ESTIMATING : IDD_PNL_OPTIONS, parent),
      setup_(std::make_unique<EstimateSetup>()),
      estimating_(estimating)
{
}

PnlDisplayOpts::~PnlDisplayOpts() = default;

int PnlDisplayOpts::showTimeMode() const
{
    if (IsDlgButtonChecked(IDC_PNL_SHOW_TIME_STANDARD))
        return 1;
    if (IsDlgButtonChecked(IDC_PNL_SHOW_TIME_WARRANTY))
        return 2;
    return 0;
}

BOOL PnlDisplayOpts::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckDlgButton(IDC_PNL_PRINT_PART_NUMBERS, setup_->printPartNumbers() ? BST_CHECKED : BST_UNCHECKED);
    int mode = setup_->showTimeMode();
    // The mode is added to the first button's id, so the ids must run on in the order both,
    // standard, warranty. Mode 2 checks the warranty button; a stored 5 is out of range and checks
    // the first one.
    CheckRadioButton(IDC_PNL_SHOW_TIME_BOTH, IDC_PNL_SHOW_TIME_WARRANTY,
                     IDC_PNL_SHOW_TIME_BOTH + (mode >= 0 && mode <= 2 ? mode : 0));
    if (estimating_)
        CheckRadioButton(IDC_PNL_USE_TIME_STANDARD, IDC_PNL_USE_TIME_WARRANTY,
                         setup_->useTimeMode() == 1 ? IDC_PNL_USE_TIME_WARRANTY
                                                    : IDC_PNL_USE_TIME_STANDARD);
    applyTimeRule();
    return TRUE;
}

void PnlDisplayOpts::applyTimeRule()
{
    if (!estimating_)
        return;
    int mode = showTimeMode();
    for (int id : {IDC_PNL_USE_TIME_STANDARD, IDC_PNL_USE_TIME_WARRANTY})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(mode == 0);
    // With one time shown, Use Time is disabled and follows it: mode 1 forces standard, mode 2
    // warranty. Mode 0 leaves the choice as it stands.
    if (mode != 0)
        CheckRadioButton(IDC_PNL_USE_TIME_STANDARD, IDC_PNL_USE_TIME_WARRANTY,
                         mode == 1 ? IDC_PNL_USE_TIME_STANDARD : IDC_PNL_USE_TIME_WARRANTY);
}

BOOL PnlDisplayOpts::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam);
    if (id >= IDC_PNL_SHOW_TIME_BOTH && id <= IDC_PNL_SHOW_TIME_WARRANTY &&
        HIWORD(wParam) == BN_CLICKED) {
        CDialog::OnCommand(wParam, lParam);
        applyTimeRule();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void PnlDisplayOpts::OnOK()
{
    setup_->setPrintPartNumbers(IsDlgButtonChecked(IDC_PNL_PRINT_PART_NUMBERS) ? 1 : 0);
    setup_->setShowTimeMode(showTimeMode());
    setup_->setUseTimeMode(estimating_ && IsDlgButtonChecked(IDC_PNL_USE_TIME_WARRANTY) ? 1 : 0);
    if (setup_->isModified()) {
        // SendMessage returns only after the main window has handled the change, so the values
        // must be saved before it.
        setup_->save();
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, kSetupChangedCommand);
    }
    CDialog::OnOK();
}

void registerPnlDisplayOptions()
{
    appCommandSeams().panelDisplayOptions = [](bool worksheets) {
        PnlDisplayOpts dialog(worksheets, AfxGetMainWnd());
        return dialog.DoModal() == IDOK;
    };
}

}  // namespace kez
