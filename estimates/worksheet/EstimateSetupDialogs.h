#pragma once
// The estimate set-up dialogs of the worksheet's setup tab: the defaults of a new estimate with
// the customer fields' pick lists, the printouts' header, footer and subheader, and the next
// estimate serial number. Each works on its own EstimateSetup and writes it on OK when changed.

#include <array>
#include <string>

#include "estimates/EstimateSetup.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "resources/kez/EstimateResources.h"

namespace kez {

class EstimateDefaults : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ESTIMATE_DEFAULTS;
    static constexpr int kPickLists = 5;
    explicit EstimateDefaults(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    ~EstimateDefaults() override;

    BOOL OnInitDialog() override;
    // Enter while a pick list is being edited commits its entry and keeps the dialog open.
    void OnOK() override;
    void OnComboSetFocus(UINT id);
    void OnComboKillFocus(UINT id);
    void OnComboEditChange(UINT id);
    void OnComboSelChange(UINT id);

private:
    CComboBox& box(int index);

    int editing_ = 0;
    int selection_ = -1;
    EstimateSetup setup_;
    std::array<std::string, kPickLists> lists_;
    std::array<std::string, kPickLists> entries_;
    DECLARE_MESSAGE_MAP()
};

class EstimateHeader : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ESTIMATE_HEADER;
    enum Block { Header, Footer, Subheader, kBlocks };
    explicit EstimateHeader(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    ~EstimateHeader() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnHeaderAlignment() { showAlignment(Header); }
    void OnFooterAlignment() { showAlignment(Footer); }
    void OnSubheaderAlignment() { showAlignment(Subheader); }

private:
    void fillAlignment(int block);
    // The shown box's text, ended by a line break when not empty; its alignment.
    std::string readBlock(int block, int& alignment);
    // Moves the block's text into the edit box of the chosen alignment.
    void showAlignment(int block);

    EstimateSetup setup_;
    std::array<int, kBlocks> shown_{};
    DECLARE_MESSAGE_MAP()
};

class EstNum : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ESTIMATE_NUMBER;
    explicit EstNum(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

    BOOL OnInitDialog() override;
    void OnOK() override;
};

}  // namespace kez
