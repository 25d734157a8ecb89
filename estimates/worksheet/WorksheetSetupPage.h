#pragma once
// The worksheet's setup tab: buttons that open the estimate set-up dialogs, and the display
// options of the estimate grid.

#include "estimates/EstimateSetup.h"
#include "platform/framework/Dialog.h"
#include "shell/controls/TabControl.h"
#include "resources/kez/WorksheetResources.h"
#include "resources/kez/EstimateResources.h"

namespace kez {

class WorksheetSetupPage : public TabPage {
public:
    static constexpr UINT kTemplate = IDD_WORKSHEET_SETUP;
    explicit WorksheetSetupPage(TabControl* tabs);
    ~WorksheetSetupPage() override;

    void OnRates();
    void OnDefaults();
    void OnDisplayOptions();
    void OnHeader();
    void OnSerialNumber();
    void OnReturn();

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    template <class Dialog>
    void run();

    TabControl* tabs_;
    DECLARE_MESSAGE_MAP()
};

// How the estimate grid shows labor lines (hours or unit prices) and whether part numbers print.
class EstDisplayOpts : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ESTIMATE_DISPLAY_OPTIONS;
    explicit EstDisplayOpts(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    EstimateSetup setup_;
};

}  // namespace kez
