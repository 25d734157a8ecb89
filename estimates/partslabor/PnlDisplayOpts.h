#pragma once
// The display options of the parts-and-labor list: which labor times are shown, whether part
// numbers print and, while estimates are on, which time the estimate uses. OK stores them in
// "Estimate Setup" and tells the main window (command 23407) when a value changed.

#include <memory>

#include "platform/framework/Dialog.h"
#include "resources/kez/UrlPageResources.h"

namespace kez {

class EstimateSetup;

class PnlDisplayOpts : public CDialog {
public:
    static constexpr UINT kSetupChangedCommand = ID_ESTIMATE_SETUP_CHANGED;

    // With `estimating` the dialog offers the time the estimate uses (template 4630, else 4631).
    explicit PnlDisplayOpts(bool estimating, CWnd* parent = nullptr);
    ~PnlDisplayOpts() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The Show Time choice fixes the Use Time choice unless both times are shown.
    void applyTimeRule();
    int showTimeMode() const;

    std::unique_ptr<EstimateSetup> setup_;
    bool estimating_;
};

// Sets the application's display-options command to run the dialog.
void registerPnlDisplayOptions();

}  // namespace kez
