#pragma once
// The online feature (command 349) shows the online information service for the current
// vehicle on the online page. Each activation hands the service two cookies (whether the shop
// prints part numbers, which labor time mode it shows) and builds a new page; the page starts at
// the vehicle's start address and keeps the addresses of the service inside its window. A back
// command at the start of the page's history goes to the home feature.
//
// Start address: the base address, "/brimolt/", the provider's word, then "~C" and the online
// vehicle id and "~M" and the car id when the service gave an online id, else "~C" and the car
// id, then "~OD~N". Without a current vehicle it is the base address alone.

#include <string>

#include "shell/urlpage/HtmlURLPage.h"
#include "shell/urlpage/URLFeature.h"

namespace kez {

class OnlineFeature : public URLFeature {
public:
    // The car id the start address and the vehicle test use when no vehicle is current.
    static constexpr int kNoVehicleCar = 8000;

    OnlineFeature();

    FeatureEntry activate() override;
    HtmlURLPage* createMainPage() override;

    // IURLSource: the address the page showed last while it belongs to the current vehicle,
    // else the start address.
    std::string url() override;
    std::string homeUrl() override;

    // Whether the address names the current vehicle: its "~M" id when the service gave an
    // online id, else its "~C" id (ids found anywhere, in any case).
    bool isCurrentVehicleUrl(const std::string& url) const;
    // Hands the service's two cookies to the browser's jar for the base address.
    void setCookies();

protected:
    // The estimate settings changed: new cookies, then the page loads again.
    void OnSettingsChanged();
    DECLARE_MESSAGE_MAP()
};

// The online page (page type 21): the service's addresses under the base stay in its window, and
// it is not left while the quantity last typed into it is wrong.
class OnlinePage : public HtmlURLPage {
public:
    OnlinePage(GuiView* view, Feature* feature) : HtmlURLPage(view, feature, kOnlinePageType) {}
    bool keepsHttpLinksInside() const override { return true; }
    bool canLeave() override { return !window() || window()->checkQuantity(); }
};

// Makes the feature lists hold the online feature, the page factory build its page and the
// application's commands open the online set-up (5996) and Internet-provider (40001) dialogs.
void registerOnlineFeature();

}  // namespace kez
