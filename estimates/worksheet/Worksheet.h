#pragma once
// The worksheet: the side feature in which the user edits the current estimate, its page (type
// 11) and the page's one control, a tab control over the estimate, customer, shop-jobs and setup
// pages.

#include <memory>
#include <string>

#include "resources/kez/FeatureCommands.h"
#include "resources/kez/WorksheetResources.h"
#include "shell/controls/TabControl.h"
#include "shell/features/Feature.h"
#include "shell/features/Page.h"
#include "shell/owncontrols/GuiControl.h"

namespace kez {

class EstimateCustomerDlg;
class WorksheetGridPage;
class WorksheetPage;

class EstimateWks : public GuiControl {
public:
    static constexpr int kControlId = IDC_WORKSHEET;
    enum Tab { EstimateTab = 0, CustomerTab = 1, ShopJobsTab = 2, SetupTab = 3 };

    explicit EstimateWks(const RECT& rect);
    ~EstimateWks() override;

    void reapplyFont() override {}
    // The control fills its view.
    void parentResized(int width, int height) override { resize(width, height); }
    void resize(int width, int height);

    TabControl& tabs() { return tabs_; }
    WorksheetGridPage& estimatePage() { return *estimatePage_; }
    EstimateCustomerDlg& customerPage() { return *customerPage_; }
    TabPage& setupPage() { return *setupPage_; }
    // The selected page, or null.
    TabPage* selectedPage() const { return tabs_.page(-1); }

protected:
    int OnCreate(CREATESTRUCTA* create) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSelChanging(NMHDR* header, LRESULT* result);
    void OnSelChange(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    TabControl tabs_;
    std::unique_ptr<WorksheetGridPage> estimatePage_;
    std::unique_ptr<EstimateCustomerDlg> customerPage_;
    std::unique_ptr<TabPage> shopJobsPage_;
    std::unique_ptr<TabPage> setupPage_;
};

class WorksheetPage : public Page {
public:
    WorksheetPage(GuiView* view, Feature* feature);
    ~WorksheetPage() override;

    void fill() override;
    void reset() override;
    void print(PrinterManager* printer, const std::string& title) override;
    int helpId() const override;
    bool canLeave() override;
    bool handleKey(UINT virtualKey) override;
    bool canPrint();
    // The caption and the vehicle line of the title bar.
    void updateTitle();

    EstimateWks* control() const { return control_; }

protected:
    void OnEstimateChanged();
    void OnVehicleMadeCurrent();
    void OnToggleCustomerFields();
    void OnDebugDump() {}
    DECLARE_MESSAGE_MAP()

private:
    EstimateWks* control_ = nullptr;
};

// The worksheet's title-bar caption for the current feature's title and the estimate.
std::string worksheetCaption(const std::string& featureTitle, int serialNumber,
                             const std::string& estimateName);

class WorksheetFeature : public Feature {
public:
    static constexpr UINT kNameId = ID_FEATURE_WORKSHEET;

    WorksheetFeature();

    FeatureEntry activate() override;
    bool canEnter() override;
    bool canLeave() override;
    void deactivate() override { page_ = nullptr; }
    // The estimate tab's Save/Send button follows the estimate service's hand-over.
    void refreshSendButton();

    WorksheetPage* page() const { return page_; }

private:
    WorksheetPage* page_ = nullptr;
};

// Makes the worksheet known: its feature, its page, Kez's estimate host and dialogs and the
// shell's hooks.
void registerWorksheet();

}  // namespace kez
