/*
 * Routes the setup tab's buttons through the message map to handlers that either open one modal
 * dialog by way of run() or go back to the first tab. The display options dialog works on its own
 * EstimateSetup: the controls are filled from it on opening and written back on OK, so Cancel
 * changes nothing.
 */
#include "estimates/worksheet/WorksheetSetupPage.h"

#include "estimates/worksheet/EstimateCustomerDlg.h"
#include "estimates/worksheet/EstimateRatesDialogs.h"
#include "estimates/worksheet/EstimateSetupDialogs.h"
#include "resources/kez/EstimateResources.h"

namespace kez {

BEGIN_MESSAGE_MAP(WorksheetSetupPage, TabPage)
    ON_WM_SIZE()
    ON_COMMAND(IDC_SETUP_RATES, OnRates)
    ON_COMMAND(IDC_SETUP_DEFAULTS, OnDefaults)
    ON_COMMAND(IDC_SETUP_DISPLAY, OnDisplayOptions)
    ON_COMMAND(IDC_SETUP_HEADER, OnHeader)
    ON_COMMAND(IDC_SETUP_SERIAL_NUMBER, OnSerialNumber)
    ON_COMMAND(IDC_SETUP_RETURN, OnReturn)
END_MESSAGE_MAP()

WorksheetSetupPage::WorksheetSetupPage(TabControl* tabs)
    : TabPage("Se&tup", kTemplate, tabs), tabs_(tabs)
{
}

WorksheetSetupPage::~WorksheetSetupPage()
{
    // The window goes while the object is still a WorksheetSetupPage; in the base destructor,
    // messages would no longer reach this class's overrides.
    if (m_hWnd)
        DestroyWindow();
}

template <class Dialog>
void WorksheetSetupPage::run()
{
    Dialog dialog(this);
    dialog.DoModal();
    SetFocus();
}

void WorksheetSetupPage::OnRates() { run<EstimateRates>(); }
void WorksheetSetupPage::OnDefaults() { run<EstimateDefaults>(); }
void WorksheetSetupPage::OnDisplayOptions() { run<EstDisplayOpts>(); }
void WorksheetSetupPage::OnHeader() { run<EstimateHeader>(); }
void WorksheetSetupPage::OnSerialNumber() { run<EstNum>(); }

void WorksheetSetupPage::OnReturn()
{
    if (tabs_)
        tabs_->selectPage(0);
}

void WorksheetSetupPage::OnSize(UINT type, int cx, int cy)
{
    TabPage::OnSize(type, cx, cy);
    // WM_SIZE can arrive before the button exists. With a font height of 16, a 600 by 400 page
    // gives 490 and 368.
    if (CWnd* returnButton = GetDlgItem(IDC_SETUP_RETURN))
        placeReturnAndHelp(*this, *returnButton, cx - 110, cy - systemFontHeightOr16() - 16);
}

BOOL EstDisplayOpts::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A labor total type other than 1 shows as hours.
    CheckRadioButton(IDC_DISPLAY_HOURS, IDC_DISPLAY_UNIT_PRICES,
                     setup_.laborTotalType() == 1 ? IDC_DISPLAY_UNIT_PRICES : IDC_DISPLAY_HOURS);
    CheckDlgButton(IDC_DISPLAY_PART_NUMBERS, setup_.printPartNumbers() ? BST_CHECKED : BST_UNCHECKED);
    return FALSE;
}

void EstDisplayOpts::OnOK()
{
    setup_.setLaborTotalType(IsDlgButtonChecked(IDC_DISPLAY_UNIT_PRICES) == BST_CHECKED ? 1 : 0);
    setup_.setPrintPartNumbers(IsDlgButtonChecked(IDC_DISPLAY_PART_NUMBERS) == BST_CHECKED ? 1 : 0);
    // Asked after both setters, so that either change leads to a save.
    if (setup_.isModified())
        setup_.save();
    CDialog::OnOK();
}

}  // namespace kez
