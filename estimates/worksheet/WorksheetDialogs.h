#pragma once
// The small dialogs of the worksheet: the position of a new item, a percentage-charge line and
// the estimate's name; and Kez's answers to the estimate's dialogs.

#include "data/Car.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimateRatesForm.h"
#include "estimates/service/KezEstimateDialogs.h"
#include "platform/framework/Dialog.h"
#include "resources/kez/WorksheetResources.h"

namespace kez {

class EstimateNode;

// Trimmed, trailing zeros after a point dropped, at most `decimals` characters after the first
// point, then nothing but digits and that point; an empty text passes.
bool isPlainDecimalText(const std::string& text, int decimals);

class NewItem : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_NEW_ITEM;
    explicit NewItem(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    // 1 with the chosen position stored, 2 when cancelled (the position unchanged).
    int askPosition(int& position, int largest);
    // The position a text gives (1 ... largest), or 0 when the text is refused.
    static int positionOf(const std::string& text, int largest);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int largest_ = 1;
    int position_ = 1;
};

class PercentageCharge : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_PERCENTAGE_CHARGE;
    explicit PercentageCharge(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    // The dialog on the line: IDOK (values stored) or IDCANCEL.
    INT_PTR edit(EstimateNode& line);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    EstimateNode* line_ = nullptr;
};

class EstimateNameDlg : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ESTIMATE_NAME;
    explicit EstimateNameDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    // True when the estimate has its name: typed, or, when the dialog closes unanswered (no
    // user to answer), the one it has or "Unattended run" with the local time.
    bool ask(EstimateInfo& info);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    EstimateInfo* info_ = nullptr;
};

// The vehicle's year, make, model and engine, one a line.
std::string vehicleText(const Car& car);
// Shows the vehicle text in a static.
void showVehicleText(const Car& car, CWnd* label);

// Lines cannot be added: the estimate belongs to another vehicle than the current one.
class EstimateCarDlg : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ESTIMATE_CAR;
    EstimateCarDlg(const Car& estimateCar, const Car& currentCar, CWnd* parent = nullptr)
        : CDialog(kTemplate, parent), estimateCar_(estimateCar), currentCar_(currentCar) {}
    BOOL OnInitDialog() override;

private:
    Car estimateCar_;
    Car currentCar_;
};

// A loaded estimate of another vehicle (or of a vehicle while none is current): OK makes the
// estimate's vehicle current and keeps the estimate's texts in the current record.
class EstimateLoadCar : public CDialog {
public:
    static constexpr UINT kLoadTemplate = IDD_ESTIMATE_LOAD_CAR;
    static constexpr UINT kSelectTemplate = IDD_ESTIMATE_SELECT_CAR;
    // Without a current record the dialog is the selection one (template 4430).
    EstimateLoadCar(const Car& estimateCar, const Car* currentCar, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    const Car& estimateCar() const { return estimateCar_; }

private:
    Car estimateCar_;
    Car currentCar_;
    bool select_;
};

// The estimate's rates that differ from the shop's defaults: use the defaults or keep them.
class RateCompareDlg : public CDialog {
public:
    RateCompareDlg(const EstimateRateValues& estimate, const EstimateRateValues& defaults,
                   CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

protected:
    void OnUseDefaults() { EndDialog(RateCompareDialog::kUseDefaults); }
    void OnKeepRates() { EndDialog(RateCompareDialog::kKeepRates); }
    void OnCancel() override { OnKeepRates(); }
    DECLARE_MESSAGE_MAP()

private:
    const EstimateRateValues& estimate_;
    const EstimateRateValues& defaults_;
};

class KezWorksheetDialogs : public KezEstimateDialogs {
public:
    void showOtherVehicle(const Car& estimateCar, const Car& currentCar) override;
    Answer loadOtherVehicle(Car& estimateCar, const Car& currentCar) override;
    Answer selectVehicle(Car& estimateCar) override;
    Answer askName(EstimateInfo& info) override;
    std::string chooseEstimateFile() override;
    int compareRates(const EstimateRateValues& estimate, const EstimateRateValues& defaults) override;
};

}  // namespace kez
