#pragma once
// Printing the estimate being edited: the number of copies is asked for, the first copy gives an
// estimate without a serial number its number, and each copy goes to the printer as one text.

#include <string>

#include "platform/framework/Dialog.h"
#include "resources/kez/EstimateResources.h"

namespace kez {

class Estimate;
class PrinterManager;

class EstimatePrintDlg : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ESTIMATE_PRINT;
    explicit EstimatePrintDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    // Runs the dialog: the number of copies, 0 after Cancel.
    int askCopies();
    // The copies a field asks for: white space trimmed, digits only (an empty field is 0); false
    // for any other text and for a number beyond 32 bits.
    static bool readCopies(const std::string& text, int& copies);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int copies_ = 0;
};

// Asks for the copies and prints them; nothing with 0 copies.
void printEstimate(Estimate& estimate, PrinterManager& printer);
// Prints, then tells the windows showing the estimate that it may have a new serial number.
void printAndNumber(Estimate& estimate, PrinterManager& printer);

}  // namespace kez
