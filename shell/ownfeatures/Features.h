#pragma once
// The Home feature and the three features over the vehicle's main data base: descriptions and
// repair, estimate (parts and labor) and maintenance.

#include "resources/kez/FeatureCommands.h"
#include "shell/features/DbFeature.h"

namespace kez {

class HomeFeature : public Feature {
public:
    HomeFeature();

    FeatureEntry activate() override;
    void deactivate() override;
    bool showsTitleBar() override { return false; }
    bool isCommandEnabled(UINT) override { return false; }

protected:
    void OnUpdateBack(CCmdUI* ui) { ui->Enable(FALSE); }
    BOOL OnFeatureButton(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    COLORREF pageColor_;
};

class DnRFeature : public DbFeature {
public:
    DnRFeature() : DbFeature(kDescriptionsFeature, ID_FEATURE_DESCRIPTIONS, 0) {}
    Page* showNodePage(const DbNode& node) override;
};

class EstFeature : public DbFeature {
public:
    EstFeature() : DbFeature(kEstimateFeature, ID_FEATURE_ESTIMATING, 1) {}
    bool canEnter() override;
    bool canLeave() override;
    void deactivate() override;
    Page* showNodePage(const DbNode& node) override;
    bool keepsPanes() override;

private:
    Page* lastPage_ = nullptr;
};

class MaintFeature : public DbFeature {
public:
    MaintFeature() : DbFeature(kMaintenanceFeature, ID_FEATURE_MAINTENANCE, 2) {}
    bool canEnter() override;
    Page* showNodePage(const DbNode& node) override;
    int loadRoot() override;
};

// The page type of a component in the estimate feature.
int estimateComponentPageType(const DbNode& component);

}  // namespace kez
