#pragma once
// Kez's windows for the estimate's dialogs (EstimateDialogs); the ones not made here keep their
// headless answers.

#include "estimates/EstimateHost.h"
#include "platform/framework/Dialog.h"
#include "resources/kez/EstimateDialogResources.h"

namespace kez {

// The estimate is not saved while a shop-management program waits for a hand-over: use it for
// the hand-over (checked first), discard it, or save it first.
class DreEstimateSave : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_HAND_OVER_SAVE;
    enum Control : int {
        UseCurrent = IDC_HAND_OVER_USE_CURRENT,
        Discard = IDC_HAND_OVER_DISCARD,
        SaveFirst = IDC_HAND_OVER_SAVE_FIRST,
    };

    explicit DreEstimateSave(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The choice OK took (Cancelled until then).
    EstimateDialogs::HandOverSave choice() const { return choice_; }

private:
    EstimateDialogs::HandOverSave choice_ = EstimateDialogs::HandOverSave::Cancelled;
};

class KezEstimateDialogs : public EstimateDialogs {
public:
    HandOverSave askHandOverSave() override;
};

// Makes Kez's dialogs the estimate's.
void registerEstimateDialogs();

}  // namespace kez
