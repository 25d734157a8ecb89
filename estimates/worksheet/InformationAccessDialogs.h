#pragma once
// The charge for looked-up repair information inside Kez: its set-up dialog (command 32924), the
// list of what was visited for the vehicle being left, the copies dialog and the printed sheet.

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Dialog.h"
#include "resources/kez/EstimateResources.h"

namespace kez {

class Feature;
class PrinterManager;

class InformationAccessSetup : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_IA_SETUP;
    explicit InformationAccessSetup(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnActiveClicked();

private:
    void enableAmount();

    CString amount_;
    BOOL active_ = FALSE;
    BOOL print_ = FALSE;
    DECLARE_MESSAGE_MAP()
};

class IAPrintDialog : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_IA_PRINT;
    explicit IAPrintDialog(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    // The number of copies: 0 after Cancel or for "0" and an empty field, negative when the
    // sheet was switched off.
    INT_PTR DoModal() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDoNotPrint();

private:
    int copies_ = 0;
    DECLARE_MESSAGE_MAP()
};

// What was visited in the repair, estimate and maintenance features, as print markup; empty
// when no entry below a feature's top level was visited.
std::string listAccessedInformation(const std::vector<std::unique_ptr<Feature>>& features);

// Command 32924: the set-up dialog without a parent; 1.
int runInformationAccessSetup();
// Leaving a vehicle: offers the sheet of visited information and prints it on the printer; 1.
int printInformationAccessCharge(PrinterManager& printer);

// Gives Kez's shell the set-up command and the sheet offered when a vehicle is left.
void registerInformationAccess();

}  // namespace kez
