#pragma once
// The dialogs of a parts exchange: PartServerDialog (129) walks the parts-and-labor server's
// navigation and lists the parts and labor of the current selection, with the parent firm's
// stores, line filtering and photos where the server offers them; PartsHTMLDialog (133) shows
// its pages.

#include <string>

#include "vehicleserver/client/ExchangeDialog.h"

namespace kez::client {

class PartServerDialog : public NavigationDialog {
public:
    PartServerDialog(IiSHOPPartsLaborServer* server, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnViewParts();
    void OnImages();
    void OnShowStores();
    void OnSetStore();
    void OnChooseConfiguration();
    void OnDestroy() override;
    DECLARE_MESSAGE_MAP()

protected:
    void afterNavigating() override;

private:
    void listPartsAndLabor();
    void refreshLineFiltering();
    void enableImages();
    void clearStores();
    // Whether the active configuration, if any, shows the current item of the list.
    bool shown(shop::IiSHOPPartsLaborDataItemList* list);

    // The parent firm's line-filtering store and its active configuration, when it has them.
    ComPtr<shop::IQSiSHOPLineFilteringStore> lineFiltering_;
    ComPtr<shop::IQSiSHOPLineFiltering> activeConfiguration_;
};

class PartsHTMLDialog : public HtmlExchangeDialog {
public:
    PartsHTMLDialog(IiSHOPPartsLaborServer* server, CWnd* parent = nullptr);
};

// The availability words of a catalog part: "Not Available " for 0; otherwise "Store " for
// bit 0, then "DC" for bit 1 and "VDP" for bit 2.
std::string availabilityText(LONG bits);

}  // namespace kez::client
