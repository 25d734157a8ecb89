/*
 * Picks the address the online page opens and passes estimate settings to the service as cookies.
 * activate sets the cookies before the base class starts its work; url then reuses the last
 * address if isCurrentVehicleUrl accepts it and otherwise builds one with homeUrl. Those two must
 * agree on where the car id stands in an address. registerOnlineFeature connects the feature, its
 * page and two dialogs to the application.
 */
#include "shell/online/OnlineFeature.h"

#include <boost/regex.hpp>

#include "data/Vocabulary.h"
#include "estimates/EstimateSetup.h"
#include "platform/browser/Fetcher.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/FeatureCommands.h"
#include "resources/kez/UrlPageResources.h"
#include "shell/features/PageFactory.h"
#include "shell/online/OnlineSetupDlg.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/urlpage/OnlineSettings.h"

namespace kez {

namespace {

// The digits after the first "~C" or "~M" of an address (any case); none when there is none
// or they do not fit 32 bits.
std::optional<std::int32_t> idAfter(const std::string& url, char letter)
{
    static const boost::regex c("~C(\\d+)", boost::regex::icase);
    static const boost::regex m("~M(\\d+)", boost::regex::icase);
    boost::smatch match;
    if (!boost::regex_search(url, match, letter == 'C' ? c : m))
        return std::nullopt;
    const std::string digits = match[1].str();
    // The length test keeps std::stoll from throwing on a huge number, as ten digits fit a long
    // long. 2147483647 passes, 2147483648 is refused by the range test below, and eleven digits
    // are refused here even when they are leading zeros.
    if (digits.size() > 10)
        return std::nullopt;
    const long long value = std::stoll(digits);
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

BEGIN_MESSAGE_MAP(OnlineFeature, URLFeature)
    ON_COMMAND(ID_ESTIMATE_SETUP_CHANGED, OnSettingsChanged)
END_MESSAGE_MAP()

OnlineFeature::OnlineFeature() : URLFeature(kOnlineFeature, ID_FEATURE_ONLINE, false) {}

FeatureEntry OnlineFeature::activate()
{
    setCookies();
    return URLFeature::activate();
}

HtmlURLPage* OnlineFeature::createMainPage()
{
    return dynamic_cast<HtmlURLPage*>(showPage(kOnlinePageType));
}

std::string OnlineFeature::url()
{
    std::string shown = URLFeature::url();
    return isCurrentVehicleUrl(shown) ? shown : homeUrl();
}

std::string OnlineFeature::homeUrl()
{
    OnlineSettings settings;
    settings.load();
    std::string address = settings.baseUrl();
    OpenData* data = openData();
    const std::int32_t car = data ? data->ensureVehicle(false) : 0;
    if (car == 0)
        return address;
    const std::int32_t online = data->onlineCarId();
    // Car 1234 with online id 77 gives ~C77~M1234, and without an online id ~C1234.
    // isCurrentVehicleUrl reads the car id back from the same places.
    std::string ids = online != 0 ? "~C" + std::to_string(online) + "~M" + std::to_string(car)
                                  : "~C" + std::to_string(car);
    return address + "/brimolt/" + settings.startWord() + ids + "~OD~N";
}

bool OnlineFeature::isCurrentVehicleUrl(const std::string& url) const
{
    if (url.empty())
        return false;
    auto cId = idAfter(url, 'C');
    if (!cId)
        return false;
    // A missing ~M becomes 0, which cannot match, since car is no longer 0 when the two are
    // compared.
    const std::int32_t mId = idAfter(url, 'M').value_or(0);
    OpenData* data = openData();
    std::int32_t car = data ? data->currentCarId() : 0;
    if (car == 0)
        car = kNoVehicleCar;
    const bool online = data && data->onlineCarId() != 0;
    // For car 1234, an address with ~C77~M1234 matches while an online id exists, because ~M is
    // compared; without one, 77 is compared and the address is rejected.
    return (online ? mId : *cId) == car;
}

void OnlineFeature::setCookies()
{
    EstimateSetup setup;
    const std::string partNumbers = fw::loadResourceString(
        setup.printPartNumbers() != 0 ? IDS_COOKIE_PART_NUMBERS_ON : IDS_COOKIE_PART_NUMBERS_OFF);
    // Any mode other than 1 or 2 gets the mode 0 cookie.
    const UINT timeMode = setup.showTimeMode() == 1   ? IDS_COOKIE_TIME_MODE_1
                          : setup.showTimeMode() == 2 ? IDS_COOKIE_TIME_MODE_2
                                                      : IDS_COOKIE_TIME_MODE_0;
    const std::string base = currentOnlineBaseUrl();
    platform::browser::setCookie(base, fw::loadResourceString(IDS_COOKIE_PART_NUMBERS), partNumbers);
    platform::browser::setCookie(base, fw::loadResourceString(IDS_COOKIE_TIME_MODE),
                                 fw::loadResourceString(timeMode));
}

void OnlineFeature::OnSettingsChanged()
{
    // SendMessage waits until the refresh command is handled, so the new cookies have to be in
    // place before it.
    setCookies();
    if (MainWindowBars* bars = mainWindowBars())
        if (CWnd* main = bars->mainWindow(); main && main->m_hWnd)
            main->SendMessage(WM_COMMAND, kBrowserRefreshCommand);
}

void registerOnlineFeature()
{
    AppCommandSeams& seams = appCommandSeams();
    // Both dialogs look up the main window when their command runs, so registration does not need
    // that window to exist.
    seams.onlineSetup = [] {
        OnlineSetupDlg dialog(AfxGetMainWnd());
        dialog.DoModal();
    };
    seams.showIspDialog = [] {
        IspDlg dialog(AfxGetMainWnd());
        dialog.DoModal();
    };

    registerFeature(kOnlineFeature, [] { return std::make_unique<OnlineFeature>(); });
    PageFactory::instance().registerPage(
        kOnlinePageType, [](Feature* feature, GuiView* view, FeatureCommands*, int) -> Page* {
            return new OnlinePage(view, feature);
        });
}

}  // namespace kez
