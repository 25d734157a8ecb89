#pragma once
// The small dialogs of the worksheet: the position of a new item, a percentage-charge line and
// the estimate's name; and Kez's answers to the estimate's dialogs.

#include "estimates/EstimateHost.h"
#include "estimates/service/KezEstimateDialogs.h"
#include "platform/framework/Dialog.h"

namespace kez {

class EstimateNode;

// Trimmed, trailing zeros after a point dropped, at most `decimals` characters after the first
// point, then nothing but digits and that point; an empty text passes.
bool isPlainDecimalText(const std::string& text, int decimals);

class NewItem : public CDialog {
public:
    static constexpr UINT kTemplate = 4670;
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
    static constexpr UINT kTemplate = 4680;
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
    static constexpr UINT kTemplate = 4310;
    explicit EstimateNameDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    bool ask(EstimateInfo& info);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    EstimateInfo* info_ = nullptr;
};

class KezWorksheetDialogs : public KezEstimateDialogs {
public:
    Answer askName(EstimateInfo& info) override;
};

}  // namespace kez
