/*
 * Runs the aftermarket-parts feature by joining one catalog object, a navigator that tracks the
 * current catalog element, and the page that displays it. Menu and toolbar commands arrive through
 * the message map, change the navigator's position or the current car, and then mostly meet again
 * in showCurrentElement(), which maps the car, shows the page and hands it the element. The
 * catalog has to be created before the navigator, which is built on its pointer, and most handlers
 * do nothing while no navigator exists. The feature also acts as the navigator's host, answering
 * its questions about the estimate and the current car. Registration at the end plugs the feature,
 * its page and two application hooks into the shell.
 */
#include "estimates/aftermarket/AftermarketPartsFeature.h"

#include <cstdio>

#include "data/Car.h"
#include "data/Vocabulary.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateService.h"
#include "estimates/aftermarket/AftermarketDialogs.h"
#include "estimates/aftermarket/AftermarketPartsPage.h"
#include "platform/com/ComError.h"
#include "platform/framework/WinApp.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/AftermarketResources.h"
#include "resources/kez/FeatureCommands.h"
#include "shell/features/PageFactory.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/ShellCommands.h"

namespace kez {

using platform::com::ComError;
using platform::com::ComPtr;
using platform::com::sameObject;

namespace {

// Sent, not posted: the main window has finished handling the command when this returns, so
// callers can go on from the changed state.
void sendToMainWindow(UINT command)
{
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->SendMessage(WM_COMMAND, command);
}

// Posted, so the calling handler returns before the main window acts on the command.
void postToMainWindow(UINT command)
{
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->PostMessage(WM_COMMAND, command);
}

}  // namespace

// Up and Back share one handler, so both step back through the navigator and end at Home.
BEGIN_MESSAGE_MAP(AftermarketPartsFeature, Feature)
    ON_COMMAND(kUpCommand, OnBack)
    ON_COMMAND(kBackCommand, OnBack)
    ON_COMMAND(ID_FEATURE_DESCRIPTIONS, OnShowDescriptions)
    ON_COMMAND(ID_FEATURE_MAINTENANCE, OnShowMaintenance)
    ON_COMMAND(ID_FEATURE_ESTIMATING, OnShowEstimate)
    ON_COMMAND(ID_FEATURE_WORKSHEET, OnShowWorksheet)
    ON_COMMAND(kNewVehicleCommand, OnNewVehicle)
    ON_COMMAND(kPreviousVehicleCommand, OnPreviousVehicle)
    ON_COMMAND(kSearchCommand, OnSearch)
    ON_COMMAND(kRefreshCommand, OnRefreshElement)
END_MESSAGE_MAP()

AftermarketPartsFeature::AftermarketPartsFeature() : Feature(kType, kNameId) {}

AftermarketPartsFeature::~AftermarketPartsFeature()
{
    // The navigator was built on the catalog's pointer and the visited items are COM references,
    // so both are let go before the catalog itself is released.
    navigator_.reset();
    visitedItems_.clear();
    catalog_.release();
}

bool AftermarketPartsFeature::createCatalog()
{
    CatalogFailure failure;
    if (!catalog_.create(failure)) {
        report(failure);
        return false;
    }
    // An existing navigator is kept. activate() drops it when creation fails, so that the next
    // successful attempt builds one on the new catalog's pointer.
    if (!navigator_)
        navigator_ = std::make_unique<AftermarketNavigator>(catalog_.get(), *this);
    return true;
}

FeatureEntry AftermarketPartsFeature::activate()
{
    MainWindowBars* bars = mainWindowBars();
    if (!bars)
        return FeatureEntry::Failed;
    bars->enableCommand(kUpCommand, TRUE);
    bars->enableCommand(kSearchCommand, TRUE);
    bars->enableCommand(kBackCommand, FALSE);
    bars->enableCommand(kBackExitCommand, FALSE);
    bars->enableCommand(AppCommand::kAtoZCommand, FALSE);
    // The catalog is created on the first activation and reused on later ones; with it in place
    // the feature goes straight to the element the navigator holds.
    if (catalog_.get() || createCatalog())
        return showCurrentElement();
    navigator_.reset();
    catalog_.release();
    return FeatureEntry::Failed;
}

bool AftermarketPartsFeature::canLeave() { return !page_ || page_->canLeave(); }

void AftermarketPartsFeature::vehicleChanged()
{
    // Only the pointer to the page is forgotten, nothing is deleted here. Until
    // showCurrentElement() sets it again, canLeave() answers true and a refresh does nothing.
    if (navigator_)
        navigator_->vehicleChanged();
    page_ = nullptr;
}

Page* AftermarketPartsFeature::createPage(GuiView* view, int pageType)
{
    return PageFactory::instance().createAftermarketPage(this, view, pageType);
}

FeatureEntry AftermarketPartsFeature::showCurrentElement()
{
    OpenData* data = openData();
    if (!data || !navigator_)
        return FeatureEntry::Failed;
    // The car is mapped on each showing, so a car changed elsewhere is picked up before the
    // element is read. When the mapping fails, page_ is cleared and the caller learns that nothing
    // is shown.
    std::int32_t carId = data->ensureVehicle(false);
    if (!navigator_->mapCurrentVehicle(carId)) {
        page_ = nullptr;
        return FeatureEntry::Failed;
    }
    navigator_->noteShown();
    page_ = dynamic_cast<AftermarketPartsPage*>(showPage(kAftermarketPageType));
    // A null here means that no page came back or that it was of another class; either way it is
    // handled as a data failure.
    if (!page_) {
        data->handleDbError(nullptr);
        return FeatureEntry::Failed;
    }
    page_->showElement(navigator_->currentElement());
    return FeatureEntry::Shown;
}

void AftermarketPartsFeature::navigateTo(ICatalogElement* element)
{
    if (!navigator_)
        return;
    navigator_->setCurrentElement(element);
    showCurrentElement();
}

void AftermarketPartsFeature::markVisited(IQSQuery* item)
{
    // Repeated choices of one item are stored again, which costs only space because wasVisited()
    // stops at the first match. Nothing but the destructor empties the list, so the marks outlast
    // a change of vehicle.
    visitedItems_.emplace_back(item);
}

bool AftermarketPartsFeature::wasVisited(IQSQuery* item) const
{
    // Equal pointers settle it cheaply. sameObject() is the fallback, because one COM object can
    // be reached through differing interface pointers.
    for (const auto& visited : visitedItems_)
        if (visited.get() == item || sameObject(visited.get(), item))
            return true;
    return false;
}

std::string AftermarketPartsFeature::vehicleDescription()
{
    return navigator_ ? navigator_->vehicleDescription() : std::string();
}

std::int32_t AftermarketPartsFeature::currentCatalogVehicleId()
{
    if (!navigator_)
        return 0;
    // The description is requested first and its text dropped; a COM error from that call
    // therefore reaches the caller before an id is returned.
    navigator_->vehicleDescription();
    return navigator_->catalogVehicleId();
}

void AftermarketPartsFeature::report(const CatalogFailure& failure)
{
    std::string format = fw::loadResourceString(failure.messageId);
    std::string text;
    if (format.find("%s") != std::string::npos) {
        // Room for the whole format, the whole text and the terminator. A 9-character format
        // "Error: %s" with the text "abc" gets 13 bytes and needs 11, since the text replaces the
        // two characters of %s.
        std::vector<char> buffer(format.size() + failure.text.size() + 1);
        std::snprintf(buffer.data(), buffer.size(), format.c_str(), failure.text.c_str());
        text = buffer.data();
    } else {
        text = format;
    }
    // A missing car is an ordinary situation and gets the information icon; other failures get the
    // error icon. The help id is the message id without its last digit.
    UINT icon = failure.messageId == IDS_AFT_NO_CAR ? MB_ICONINFORMATION : MB_ICONERROR;
    CWnd* main = AfxGetMainWnd();
    platform::showMessageBox(main ? main->m_hWnd : nullptr, text, "", MB_OK | icon | MB_HELP,
                             failure.messageId / 10);
}

// ---- Commands ----

void AftermarketPartsFeature::OnBack()
{
    if (!navigator_)
        return;
    try {
        // back() returning false means there is no earlier element to show, and the user goes Home
        // instead.
        if (navigator_->back())
            showCurrentElement();
        else
            postToMainWindow(kHomeCommand);
    } catch (const ComError& error) {
        report({IDS_AFT_MAPPING_FAILED, comFailureText(error)});
    }
}

void AftermarketPartsFeature::showOther(int featureType, bool worksheet)
{
    FeatureStack* features = featureStack();
    // A false answer from carryCatalogVehicle() keeps the user here; the other feature is shown
    // only once the catalog's vehicle has been carried over.
    if (!features || !navigator_ || !navigator_->carryCatalogVehicle(worksheet))
        return;
    EstimateServiceState& service = estimateServiceState();
    // During an open hand-over that was given a vehicle, asking for the worksheet ends the
    // hand-over instead of switching features.
    if (worksheet && service.handOverOpen && service.vehicleGiven) {
        service.endHandOver(0);
        return;
    }
    // If the other feature cannot be shown, this one draws its element again.
    if (!features->showFeature(featureType))
        showCurrentElement();
}

void AftermarketPartsFeature::OnShowDescriptions() { showOther(kDescriptionsFeature, false); }
void AftermarketPartsFeature::OnShowMaintenance() { showOther(kMaintenanceFeature, false); }
void AftermarketPartsFeature::OnShowEstimate() { showOther(kEstimateFeature, false); }
void AftermarketPartsFeature::OnShowWorksheet() { showOther(kWorksheetFeature, true); }

void AftermarketPartsFeature::OnNewVehicle()
{
    OpenData* data = openData();
    // The save question comes before anything changes, so a refusal leaves the vehicle and the
    // page as they were.
    if (!data || !currentEstimate().confirmSave())
        return;
    vehicleChanged();
    data->setCurrentCar(0, nullptr);
    sendToMainWindow(kVehicleChangedCommand);
    showCurrentElement();
}

void AftermarketPartsFeature::OnPreviousVehicle()
{
    OpenData* data = openData();
    if (!data)
        return;
    data->choosePreviousVehicle();
    vehicleChanged();
    showCurrentElement();
}

void AftermarketPartsFeature::OnSearch()
{
    if (!navigator_)
        return;
    std::string text;
    AftermarketPartsSearchDialog dialog;
    if (dialog.ask(text) != IDOK)
        return;
    // A search that yields nothing to show leaves the present page standing.
    if (navigator_->search(text))
        showCurrentElement();
}

void AftermarketPartsFeature::OnRefreshElement()
{
    if (page_ && navigator_)
        page_->showElement(navigator_->currentElement());
}

// ---- The navigator's host ----

std::int32_t AftermarketPartsFeature::estimateCatalogVehicleId()
{
    Estimate* estimate = currentEstimate().estimate(true);
    // Zero stands for no estimate, matching the "0 none" convention of the catalog vehicle ids.
    return estimate ? estimate->info().catalogVehicleId() : 0;
}

bool AftermarketPartsFeature::confirmSave() { return currentEstimate().confirmSave(); }

void AftermarketPartsFeature::clearCurrentCar()
{
    if (OpenData* data = openData())
        data->setCurrentCar(0, nullptr);
    sendToMainWindow(kVehicleChangedCommand);
}

bool AftermarketPartsFeature::chooseMapping(IDataCollection* items, LONG& chosen)
{
    AftermarketPartsMappingSelectionDialog dialog;
    return dialog.choose(items, chosen) == IDOK;
}

void AftermarketPartsFeature::makeCarCurrent(std::int32_t carId)
{
    try {
        if (OpenData* data = openData())
            data->setCurrentCar(carId, this);
        // Reached only if the car was set. A CarDbErr skips the notification and ends here, so it
        // does not travel back into the navigator.
        sendToMainWindow(kVehicleChangedCommand);
    } catch (const CarDbErr&) {
    }
}

// ---- Registration ----

void registerAftermarketParts()
{
    registerFeature(AftermarketPartsFeature::kType,
                    [] { return std::make_unique<AftermarketPartsFeature>(); });
    PageFactory::instance().registerPage(
        kAftermarketPageType, [](Feature* feature, GuiView* view, FeatureCommands*, int) -> Page* {
            // A feature of another class gets no page, because the page calls back into its owner
            // for catalog data.
            auto* owner = dynamic_cast<AftermarketPartsFeature*>(feature);
            return owner ? new AftermarketPartsPage(view, owner) : nullptr;
        });
    AppCommandSeams& seams = appCommandSeams();
    seams.aftermarketAllowsParts = [] {
        FeatureStack* features = featureStack();
        auto* feature =
            features ? dynamic_cast<AftermarketPartsFeature*>(features->currentFeature()) : nullptr;
        try {
            // True only while this feature is the current one and its catalog has a vehicle; with
            // another feature showing, the cast gives null.
            return feature && feature->currentCatalogVehicleId() != 0;
        } catch (const ComError&) {
            return false;  // a catalog that cannot say has no vehicle to search in
        }
    };
    // The hook installed earlier is captured before the assignment replaces it, so pages of other
    // types still get their former answer, or false if there was none.
    seams.pageCanPrint = [before = seams.pageCanPrint](Page& page) {
        if (page.type() == kAftermarketPageType)
            if (auto* parts = dynamic_cast<AftermarketPartsPage*>(&page))
                return parts->canPrint();
        return before ? before(page) : false;
    };
}

}  // namespace kez
