#pragma once
// The aftermarket-parts feature (type 10, shown by command 348): it owns Kez's one catalog
// object, brings the catalog to the current car (or lets the user choose a vehicle inside the
// catalog), shows the element it reached on a page of type 20, and carries a vehicle chosen in
// the catalog back to the rest of Kez before another feature shows.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "estimates/aftermarket/AftermarketCatalog.h"
#include "estimates/aftermarket/AftermarketNavigator.h"
#include "shell/features/Feature.h"
#include "resources/kez/AftermarketResources.h"
#include "resources/kez/FeatureCommands.h"

namespace kez {

class AftermarketPartsPage;

class AftermarketPartsFeature : public Feature, public AftermarketNavigatorHost {
public:
    static constexpr int kType = 10;
    static constexpr UINT kNameId = ID_FEATURE_AFTERMARKET;
    static constexpr UINT kSearchCommand = ID_AFTERMARKET_SEARCH;
    static constexpr UINT kRefreshCommand = ID_AFTERMARKET_REFRESH;

    AftermarketPartsFeature();
    ~AftermarketPartsFeature() override;

    FeatureEntry activate() override;
    bool canLeave() override;
    void vehicleChanged() override;
    Page* createPage(GuiView* view, int pageType) override;

    bool createCatalog();
    // Shown when a page shows the current element, Failed when nothing is shown.
    FeatureEntry showCurrentElement();
    void navigateTo(ICatalogElement* element);
    void markVisited(IQSQuery* item);
    bool wasVisited(IQSQuery* item) const;
    // The catalog's current vehicle as text (raises the COM error).
    std::string vehicleDescription();
    // The catalog's current vehicle id; 0 none (raises the COM error).
    std::int32_t currentCatalogVehicleId();
    bool showsStockIndicator() const { return catalog_.showsStockIndicator(); }
    std::string activeConfigurationName() const { return catalog_.activeConfigurationName(); }
    std::vector<std::string> configurationNames() const { return catalog_.configurationNames(); }
    void selectConfiguration(const std::string& name) const { catalog_.selectConfiguration(name); }
    // Reports a catalog failure in a message box with its help id.
    void report(const CatalogFailure& failure) override;

    AftermarketNavigator* navigator() const { return navigator_.get(); }
    AftermarketPartsPage* page() const { return page_; }
    ICatalog* catalog() const { return catalog_.get(); }

protected:
    void OnBack();
    void OnShowDescriptions();
    void OnShowMaintenance();
    void OnShowEstimate();
    void OnShowWorksheet();
    void OnNewVehicle();
    void OnPreviousVehicle();
    void OnSearch();
    void OnRefreshElement();
    DECLARE_MESSAGE_MAP()

private:
    // The host's side of the navigator.
    std::int32_t estimateCatalogVehicleId() override;
    bool confirmSave() override;
    void clearCurrentCar() override;
    bool chooseMapping(IDataCollection* items, LONG& chosen) override;
    void makeCarCurrent(std::int32_t carId) override;

    void showOther(int featureType, bool worksheet);

    AftermarketCatalog catalog_;
    std::unique_ptr<AftermarketNavigator> navigator_;
    std::vector<platform::com::ComPtr<IQSQuery>> visitedItems_;
    AftermarketPartsPage* page_ = nullptr;
};

// Makes the aftermarket parts known: the feature, its page and the application's seams.
void registerAftermarketParts();

}  // namespace kez
