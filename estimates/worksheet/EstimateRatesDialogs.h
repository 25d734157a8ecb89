#pragma once
// The windows of the estimate's rates: the rates dialog with its checked fields, and the
// question whether changed rates become the shop's defaults.

#include <memory>

#include "estimates/EstimateRatesForm.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "reusable/windows/RegexForm.h"
#include "resources/kez/EstimateResources.h"

namespace kez {

class RateBaseDlg : public CDialog {
public:
    static constexpr UINT kTemplate = RateBaseDialog::kTemplate;
    explicit RateBaseDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;

    int choice = 0;
};

class EstimateRates : public CDialog {
public:
    static constexpr UINT kTemplate = EstimateRatesForm::kTemplate;
    // The field specifications; each field's own string has the field's id.
    static constexpr UINT kFormString = IDS_RATES_FORM;
    // The validator's custom check, which this dialog leaves unanswered.
    static constexpr UINT kCheckMessage = WM_RATES_FORM_CHECK;

    // Works on a copy of the current estimate's rates (an empty estimate is made when none is).
    explicit EstimateRates(CWnd* parent = nullptr);
    ~EstimateRates() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void fillFields();
    void storeFields();

    CComboBox serviceTax_;
    BRReusable::MFCHelpers::RegexForm validator_;
    std::unique_ptr<EstimateRatesForm> form_;
};

}  // namespace kez
