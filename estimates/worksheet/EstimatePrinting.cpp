/*
 * Prints an estimate in as many copies as the user asks for. printEstimate runs the copies dialog,
 * gives the estimate its serial number, computes the totals, and only then builds the text that
 * goes to the printer. printAndNumber adds a broadcast that the estimate has changed.
 */
#include "estimates/worksheet/EstimatePrinting.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "data/KezException.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimateTotals.h"
#include "estimates/EstimatePrintout.h"
#include "html/print/PrinterManager.h"
#include "pages/LayoutContext.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Dialogs.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Text.h"
#include "resources/kez/EstimateResources.h"
#include "resources/kez/HelpTopics.h"

namespace kez {

namespace {

constexpr UINT kHelpCopies = IDH_ESTIMATE_COPIES_INVALID;

// The columns of the printer's page; the standard ones without a printer (printing says so).
EstimatePrintColumns printColumnsOf(PrinterManager& printer)
{
    try {
        LayoutContext page = printer.pageInfo();
        return estimatePrintColumns(page);
    } catch (const PrinterException&) {
        return EstimatePrintColumns();
    }
}

}  // namespace

int EstimatePrintDlg::askCopies()
{
    // Cancel leaves through the 0 below, which printEstimate takes as nothing to print.
    copies_ = 0;
    if (DoModal() != IDOK)
        return 0;
    return copies_;
}

bool EstimatePrintDlg::readCopies(const std::string& text, int& copies)
{
    std::string field(platform::trim(text));
    // Signs and inner spaces are refused here. An empty field passes and reads as 0, so nothing is
    // printed.
    if (field.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoll does not reset errno, so an old ERANGE would refuse a good number. "3000000000" fits
    // a long long but exceeds INT_MAX, so it is refused too.
    errno = 0;
    long long value = std::strtoll(field.c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT_MAX)
        return false;
    copies = static_cast<int>(value);
    return true;
}

BOOL EstimatePrintDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_ESTIMATE_PRINT_COPIES, "1");
    return TRUE;
}

void EstimatePrintDlg::OnOK()
{
    CString text;
    GetDlgItemText(IDC_ESTIMATE_PRINT_COPIES, text);
    if (!readCopies(text.str(), copies_)) {
        platform::showMessageBox(m_hWnd, fw::loadResourceString(IDS_ESTIMATE_COPIES_INVALID), "",
                                 MB_OK | MB_ICONERROR | MB_HELP, kHelpCopies);
        // Leaving without the base class's OnOK keeps the dialog open for another try.
        return;
    }
    CDialog::OnOK();
}

void printEstimate(Estimate& estimate, PrinterManager& printer)
{
    int copies = EstimatePrintDlg().askCopies();
    if (copies < 1)
        return;
    // The number and the totals must be set before the text is built from the estimate. The text
    // is made once, so the copies are alike.
    estimate.takeSerialNumber();
    estimate.totals().compute();
    std::string text = estimatePrintoutText(estimate, std::time(nullptr), printColumnsOf(printer));
    for (int copy = 0; copy < copies; ++copy)
        printer.printText(text, 0);
}

void printAndNumber(Estimate& estimate, PrinterManager& printer)
{
    printEstimate(estimate, printer);
    // Sent after a cancelled dialog as well.
    estimateHost().broadcast(EstimateChangedCommand);
}

}  // namespace kez
