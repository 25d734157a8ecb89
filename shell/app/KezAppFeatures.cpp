// The feature stack and the vehicle: the feature history and switching between features, the
// current vehicle and its data bases, and the commands that drive them.

#include <cstdio>

#include "data/CarDb.h"
#include "data/CurrentVehicle.h"
#include "data/FindDlg.h"
#include "data/KezDbConnection.h"
#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/EstimateService.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/FeatureCommands.h"
#include "resources/kez/KezResources.h"
#include "shell/app/AppCommandHandler.h"
#include "shell/app/KezApp.h"
#include "shell/app/ShellServices.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/frame/KezSplitter.h"
#include "shell/features/NoCarFeature.h"
#include "shell/frame/MainFrame.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

// A shop-management program that named the vehicle waits for the estimate.
bool handOverInConversation()
{
    // Both flags must be set: an open hand-over that has not named a vehicle does not count.
    const auto& handOver = estimateServiceState();
    return handOver.handOverOpen && handOver.vehicleGiven;
}

// SendMessage returns only after the command has been handled, so callers can read the changed
// state right afterwards, as ensureVehicle does. Without a window the command is dropped silently.
void sendToMain(CWnd* main, UINT command)
{
    if (main && main->m_hWnd)
        main->SendMessage(WM_COMMAND, command);
}

void focusCurrentView(KezApp& app)
{
    if (GuiView* view = app.panes().activeView(); view && view->m_hWnd)
        view->SetFocus();
}

// Nodes keep a plain pointer to their data base: every handle the pages and, when asked, the
// features of the main list hold goes before the data bases close.
void closeDataBases(KezApp& app, Feature* except, bool tellFeatures)
{
    if (tellFeatures)
        for (const auto& feature : app.mainFeatures())
            if (feature.get() != except)
                feature->vehicleChanged();
    // A view can be null or show a page that is no DbPage; both are passed over.
    for (GuiView* view : app.panes().views())
        if (auto* page = view ? dynamic_cast<DbPage*>(view->page()) : nullptr) {
            page->clearNode();
            page->clearNodes();
        }
    // The array object itself stays for openDb to fill again.
    if (KezDbArray* dbs = app.dbArray())
        dbs->removeAll();
}

// The commands of the feature stack and the vehicle.
class FeatureStackCommands : public CCmdTarget {
public:
    explicit FeatureStackCommands(KezApp& app) : app_(app) {}

protected:
    // The message map sends whole id ranges here, so ids in a range that name none of these
    // features end in the default case and do nothing.
    void OnShowFeature(UINT id)
    {
        int type = 0;
        switch (id) {
        case ID_FEATURE_DESCRIPTIONS: type = kDescriptionsFeature; break;
        case ID_FEATURE_MAINTENANCE: type = kMaintenanceFeature; break;
        case ID_FEATURE_PARTNER: type = kPartnerFeature; break;
        case ID_FEATURE_AFTERMARKET: type = kAftermarketFeature; break;
        case ID_FEATURE_ONLINE: type = kOnlineFeature; break;
        case kHomeCommand: type = kHomeFeature; break;
        default: return;
        }
        // The result is not looked at: the focus returns to the active view even when the feature
        // was already current or refused to change.
        app_.showFeature(type);
        focusCurrentView(app_);
    }
    void OnUpdateShowFeature(CCmdUI* ui)
    {
        ui->Enable(TRUE);
        // The check mark relies on a feature's nameId being the same number as the command that
        // shows it.
        ui->SetCheck(app_.currentFeatureNameId() == ui->m_nID);
    }
    void OnShowEstimate()
    {
        app_.showFeature(kEstimateFeature);
        focusCurrentView(app_);
    }
    void OnUpdateShowEstimate(CCmdUI* ui)
    {
        ui->Enable(TRUE);
        ui->SetCheck(app_.currentFeatureNameId() == ID_FEATURE_ESTIMATING);
    }
    void OnShowWorksheet()
    {
        if (handOverInConversation()) {
            // The worksheet button ends the hand-over: the waiting program gets the estimate.
            estimateServiceState().endHandOver(0);
            return;
        }
        // Only the value 1 turns the worksheet off; a missing setting reads as 0.
        if (getProfileInt("Options", "NoEWS", 0) == 1)
            return;
        if (app_.showFeature(kWorksheetFeature))
            if (CWnd* main = app_.mainWindow())
                main->RedrawWindow();
    }
    void OnUpdateShowWorksheet(CCmdUI* ui)
    {
        Feature* worksheet = app_.featureOfType(kWorksheetFeature);
        bool enabled = worksheet && worksheet->canEnter();
        ui->Enable(enabled);
        ui->SetCheck(enabled && app_.currentFeatureNameId() == ID_FEATURE_WORKSHEET);
    }
    void OnActivateAgain()
    {
        // Activating a feature can send commands that lead back here; the flag makes such a nested
        // call do nothing. It works because featureCommands keeps one handler object for the
        // application.
        if (activating_)
            return;
        activating_ = true;
        if (Feature* feature = app_.currentFeature()) {
            feature->activate();
            if (CMainFrame* frame = app_.mainFrame())
                frame->showTitleBar(feature->showsTitleBar());
        }
        activating_ = false;
    }
    void OnPreviousFeature()
    {
        // The pop drops the feature being left, so currentFeature then names the one before it.
        // With Descriptions and then a side feature in the history, Descriptions is activated
        // again. An empty history already means Home, so the else branch is reached only when no
        // feature of the wanted type exists.
        app_.popFeatureHistory();
        if (app_.currentFeature()) {
            OnActivateAgain();
            focusCurrentView(app_);
        } else {
            app_.showFeature(kHomeFeature);
        }
    }
    void OnVehicleChanged();
    void OnNewVehicle();
    void OnPreviousVehicle();
    // A vehicle that came through DDE cannot be exchanged from the menu.
    void OnUpdateVehicleCommands(CCmdUI* ui) { ui->Enable(!app_.vehicleFromDde()); }
    DECLARE_MESSAGE_MAP()

private:
    KezApp& app_;
    bool activating_ = false;
};

BEGIN_MESSAGE_MAP(FeatureStackCommands, CCmdTarget)
    ON_COMMAND_RANGE(ID_FEATURE_DESCRIPTIONS, ID_FEATURE_MAINTENANCE, OnShowFeature)
    ON_COMMAND_RANGE(ID_FEATURE_PARTNER, ID_FEATURE_ONLINE, OnShowFeature)
    ON_COMMAND_RANGE(kHomeCommand, kHomeCommand, OnShowFeature)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FEATURE_DESCRIPTIONS, ID_FEATURE_MAINTENANCE, OnUpdateShowFeature)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FEATURE_AFTERMARKET, ID_FEATURE_ONLINE, OnUpdateShowFeature)
    ON_UPDATE_COMMAND_UI_RANGE(kHomeCommand, kHomeCommand, OnUpdateShowFeature)
    ON_COMMAND(ID_FEATURE_ESTIMATING, OnShowEstimate)
    ON_UPDATE_COMMAND_UI(ID_FEATURE_ESTIMATING, OnUpdateShowEstimate)
    ON_COMMAND(ID_FEATURE_WORKSHEET, OnShowWorksheet)
    ON_UPDATE_COMMAND_UI(ID_FEATURE_WORKSHEET, OnUpdateShowWorksheet)
    ON_COMMAND(kActivateFeatureAgainCommand, OnActivateAgain)
    ON_COMMAND(kPreviousFeatureCommand, OnPreviousFeature)
    ON_COMMAND(kVehicleChangedCommand, OnVehicleChanged)
    ON_COMMAND(kNewVehicleCommand, OnNewVehicle)
    ON_COMMAND(kPreviousVehicleCommand, OnPreviousVehicle)
    ON_UPDATE_COMMAND_UI(kNewVehicleCommand, OnUpdateVehicleCommands)
    ON_UPDATE_COMMAND_UI(kPreviousVehicleCommand, OnUpdateVehicleCommands)
END_MESSAGE_MAP()

void FeatureStackCommands::OnVehicleChanged()
{
    CMainFrame* frame = app_.mainFrame();
    // With false no dialog opens; 0 means that there is no vehicle, and panes 1 to 4 are emptied.
    if (app_.ensureVehicle(false) == 0) {
        if (frame)
            for (int pane = 1; pane <= 4; ++pane)
                frame->setStatusText(nullptr, pane);
        app_.setStatusMessage(0);
        return;
    }
    Car car;
    // Loading the record can itself make another vehicle current, when the stored record and the
    // current car id differ.
    if (!app_.loadCurrentVehicleRecord(car) || !frame)
        return;
    // The pane shows two digits: "1998" becomes "98", while a text of two characters or fewer
    // stays whole.
    std::string year = car.yearText.size() > 2 ? car.yearText.substr(2, 2) : car.yearText;
    frame->setStatusText(year.c_str(), 1);
    frame->setStatusText(car.make.c_str(), 2);
    frame->setStatusText(car.model.c_str(), 3);
    frame->setStatusText(car.engine.c_str(), 4);
}

void FeatureStackCommands::OnNewVehicle()
{
    CurrentVehicle* vehicle = app_.currentVehicle();
    if (!vehicle)
        return;
    auto& services = shellServices();
    // A program waiting for a hand-over asked for the vehicle: the estimate goes to it unsaved.
    if (!estimateServiceState().handOverOpen && !currentEstimate().confirmSave())
        return;
    // A service that is not set is skipped; one that answers 0 ends the command before the vehicle
    // dialog opens.
    if (services.printInformationAccessCharge && services.printInformationAccessCharge() == 0)
        return;
    // On 0 no vehicle was chosen: the current one stays and its feature page is shown again.
    std::int32_t carId = vehicle->chooseNew();
    if (carId == 0) {
        sendToMain(app_.mainWindow(), kShowFeaturePageCommand);
        return;
    }
    Car car = vehicle->carDb().find(carId, true);
    char text[512];
    // The event text is cut at 511 characters if the names are very long.
    std::snprintf(text, sizeof text, "%d | %s | %s | %s | %s", carId, car.yearText.c_str(),
                  car.make.c_str(), car.model.c_str(), car.engine.c_str());
    if (services.reportToUpdateAgent)
        services.reportToUpdateAgent(IDS_NEW_VEHICLE_EVENT, text);
    // The null second argument means that no main feature is left out when the change is told.
    app_.setCurrentCar(carId, nullptr);
}

void FeatureStackCommands::OnPreviousVehicle() { app_.choosePreviousVehicle(); }

}  // namespace

// Does nothing while the splash window is up. Unlike the new-vehicle command, it asks to save the
// estimate even when a hand-over is open. The save prompt and the access charge both come before
// the choice, so refusing either leaves the vehicle as it is.
void KezApp::choosePreviousVehicle()
{
    CurrentVehicle* vehicle = currentVehicle();
    if (splashWindow() || !vehicle || !currentEstimate().confirmSave())
        return;
    auto& services = shellServices();
    if (services.printInformationAccessCharge && services.printInformationAccessCharge() == 0)
        return;
    if (std::int32_t carId = vehicle->choosePrevious())
        setCurrentCar(carId, nullptr);
}

// Made at the first request and kept, so that the handler's own state lasts from one command to
// the next.
CCmdTarget* KezApp::featureCommands()
{
    if (!featureCommands_)
        featureCommands_ = std::make_unique<FeatureStackCommands>(*this);
    return featureCommands_.get();
}

// Searches the main list before the side list and gives null when neither has the type, which is
// also the answer for every type after deleteFeatures.
Feature* KezApp::featureOfType(int type) const
{
    for (const auto* list : {&mainFeatures_, &sideFeatures_})
        for (const auto& feature : *list)
            if (feature->type() == type)
                return feature.get();
    return nullptr;
}

// The end of the history is the current feature; nothing else records it. An empty history stands
// for Home, and the result is null when no feature of that type exists.
Feature* KezApp::currentFeature() const
{
    return featureOfType(featureHistory_.empty() ? kHomeFeature : featureHistory_.back());
}

void KezApp::pushFeatureHistory(int type) { featureHistory_.push_back(type); }

// Returns the type it removed. On an empty history it changes nothing and returns Home, in
// agreement with currentFeature.
int KezApp::popFeatureHistory()
{
    if (featureHistory_.empty())
        return kHomeFeature;
    int type = featureHistory_.back();
    featureHistory_.pop_back();
    return type;
}

UINT KezApp::currentFeatureNameId() const
{
    Feature* feature = currentFeature();
    return feature ? feature->nameId() : 0;
}

// The exact class is compared, so a class derived from NoCarFeature does not count.
bool KezApp::isNoCarFeatureCurrent() const
{
    Feature* feature = currentFeature();
    return feature && typeid(*feature) == typeid(NoCarFeature);
}

bool KezApp::isLastVisited(std::int32_t nodeId) const
{
    Feature* feature = currentFeature();
    return feature && feature->isLastVisited(nodeId);
}

bool KezApp::isVisited(std::int32_t nodeId) const
{
    Feature* feature = currentFeature();
    return feature && feature->isVisited(nodeId);
}

// Does not touch the history. The title bar is set only after an entry that did not fail, so a
// refused feature leaves the bar as it was. Callers must handle Failed themselves.
FeatureEntry KezApp::enterFeature(Feature& feature)
{
    if (!feature.canEnter())
        return FeatureEntry::Failed;
    FeatureEntry result = feature.activate();
    if (result != FeatureEntry::Failed)
        if (CMainFrame* frame = mainFrame())
            frame->showTitleBar(feature.showsTitleBar());
    return result;
}

// The polite way to switch: the current feature may refuse to be left and the next one to be
// entered, and then nothing is shown. False also comes back when the type is already current. True
// means only that the switch was started; activateCurrentFeature may still have fallen back to
// another feature.
bool KezApp::showFeature(int type)
{
    if (Feature* current = currentFeature()) {
        if (current->type() == type)
            return false;
        // The worksheet of a hand-over in progress is not kept in the history.
        if (handOverInConversation() && current->type() == kWorksheetFeature)
            popFeatureHistory();
        if (!current->canLeave())
            return false;
        Feature* next = featureOfType(type);
        if (!next || !next->canEnter())
            return false;
    }
    forceShowFeature(type);
    return true;
}

// Switches without asking either feature. The type is pushed first because activateCurrentFeature
// takes its feature from the end of the history; the handler of the leaving command therefore
// already sees the new feature as current.
void KezApp::forceShowFeature(int type)
{
    pushFeatureHistory(type);
    DoWaitCursor(1);
    sendToMain(m_pMainWnd, kFeatureLeavingCommand);
    panes_.removeSplitters();
    // The navigator may have lost its window already, so only a live one is destroyed; the pointer
    // is cleared in both cases.
    if (annotationNavigator_ && annotationNavigator_->m_hWnd)
        annotationNavigator_->DestroyWindow();
    annotationNavigator_ = nullptr;
    // The two commands exclude each other: A to Z is off exactly while the aftermarket feature is
    // shown.
    bool aftermarket = type == kAftermarketFeature;
    enableCommand(kAtoZCommand, !aftermarket);
    enableCommand(AppCommand::kAftermarketPartsCommand, aftermarket);
    activateCurrentFeature();
    DoWaitCursor(-1);
}

// Enters the feature at the end of the history and settles what happens when that fails. Main
// features shorten the history after a successful entry, while side features leave it alone, so
// that the previous-feature command can return to where the user was.
void KezApp::activateCurrentFeature()
{
    Feature* feature = currentFeature();
    if (!feature)
        return;
    int type = feature->type();
    bool inMain = false, inSide = false;
    for (const auto& f : mainFeatures_)
        inMain = inMain || f.get() == feature;
    for (const auto& f : sideFeatures_)
        inSide = inSide || f.get() == feature;
    if (inMain) {
        // The feature can be the one already shown, as when reopenCurrentDb shows it again, so it
        // is deactivated before it is entered.
        feature->deactivate();
        if (enterFeature(*feature) == FeatureEntry::Failed) {
            // A failed aftermarket entry drops what the feature holds of the vehicle and goes to
            // Home instead of trying a second time.
            if (type == kAftermarketFeature) {
                feature->vehicleChanged();
                showFeature(kHomeFeature);
            } else if (currentFeature() == feature) {
                // Once more; unless the failed entry already went back to the previous
                // feature, which its own message explained and which going back entered.
                enterFeature(*feature);
            }
            return;
        }
        // From the end of the history up to and including the last Home entry, then this type.
        while (!featureHistory_.empty()) {
            int last = featureHistory_.back();
            featureHistory_.pop_back();
            if (last == kHomeFeature)
                break;
        }
        // With Home, Descriptions and Estimate in the history, the loop removes all three and only
        // Estimate is put back. Going back from there empties the history, which means Home.
        featureHistory_.push_back(type);
    } else if (inSide) {
        feature->deactivate();
        // The previous-feature command takes the failed type off the history and activates the
        // feature before it.
        if (enterFeature(*feature) == FeatureEntry::Failed)
            sendToMain(m_pMainWnd, kPreviousFeatureCommand);
    }
}

// The car ids and the record in currentVehicle_ must be cleared together: if the record stayed,
// the next loadCurrentVehicleRecord would find its id different from 0 and make that vehicle
// current again. The feature history is kept.
void KezApp::forgetCurrentVehicle()
{
    closeDataBases(*this, nullptr, true);
    currentCarId_ = 0;
    onlineCarId_ = 0;
    if (CMainFrame* frame = mainFrame())
        for (int pane = 1; pane <= 4; ++pane)
            frame->setStatusText(nullptr, pane);
    if (currentVehicle_)
        currentVehicle_->clearCar();
}

// Used when a feature cannot go on, for instance after openDb failed. It enters the previous
// feature directly, without the leave check and without shortening the history.
FeatureEntry KezApp::goBackFeature(bool forgetVehicle)
{
    // The failure may have come from inside several nested waits, so all of them are ended here.
    while (m_nWaitCursorCount > 0)
        DoWaitCursor(-1);
    if (forgetVehicle)
        forgetCurrentVehicle();
    // A current worksheet is not taken off the history; it stays, and the caller learns this from
    // WorksheetStays. The same answer is given when the worksheet is the feature gone back to.
    Feature* current = currentFeature();
    if ((!current || current->type() != kWorksheetFeature) && !featureHistory_.empty())
        featureHistory_.pop_back();
    current = currentFeature();
    if (current && current->type() == kWorksheetFeature)
        return FeatureEntry::WorksheetStays;
    return current ? enterFeature(*current) : FeatureEntry::Failed;
}

void KezApp::deleteFeatures()
{
    mainFeatures_.clear();
    sideFeatures_.clear();
}

// The disc dialog's texts are set on each call, whether or not the user is asked. The result is 0
// when there is no vehicle, also after the user declined to choose one.
std::int32_t KezApp::ensureVehicle(bool ask)
{
    setDiscDialogIds(IDS_DISC_DIALOG_FIRST, IDS_DISC_DIALOG_SECOND, FindDlg::StandardHelp);
    if (ask && currentCarId_ == 0) {
        bool waiting = m_nWaitCursorCount > 0;
        sendToMain(m_pMainWnd, kNewVehicleCommand);
        // The dialog replaced the wait cursor; code 0 shows it again without changing the wait
        // count.
        if (waiting)
            DoWaitCursor(0);
    }
    return currentCarId_;
}

// For an id other than 0, currentVehicle_ must already hold that vehicle's record or none. If it
// held another one, loadCurrentVehicleRecord, called through openDb, would find the ids different
// and make that other vehicle current.
void KezApp::setCurrentCar(std::int32_t carId, Feature* except)
{
    if (carId == currentCarId_) {
        sendToMain(m_pMainWnd, kSameVehicleCommand);
        return;
    }
    // This runs before the id changes, so features told of the change still read the old car id
    // from the application.
    closeDataBases(*this, except, true);
    currentCarId_ = carId;
    onlineCarId_ = 0;
    // Only the current feature is kept: Home, Descriptions, Estimate becomes Estimate, so going
    // back cannot return to a feature of the old vehicle.
    while (featureHistory_.size() > 1)
        featureHistory_.pop_front();
    if (carId != 0) {
        DoWaitCursor(1);
        try {
            Feature* current = currentFeature();
            // The data base is opened now only if the current feature needs it; otherwise the
            // first request for a root node opens it. On failure openDb has already dealt with the
            // error and the new page is not shown.
            bool failed = current && current->needsDb() && !openDb(0);
            DoWaitCursor(-1);
            if (failed)
                return;
        } catch (const CarDbErr&) {
            // openDb reads the vehicle record outside its own try block, so an error there can
            // arrive here. The wait is ended and the id set to 0 before the error goes on, so that
            // the failed vehicle does not stay current.
            DoWaitCursor(-1);
            currentCarId_ = 0;
            throw;
        }
    } else if (currentVehicle_) {
        currentVehicle_->clearCar();
    }
    sendToMain(m_pMainWnd, kShowFeaturePageCommand);
    Feature* current = currentFeature();
    if (panes_.splitter() && current && current->type() == kEstimateFeature)
        panes_.removeSplitters();
}

// True means that opening failed, the reverse of openDb. The current vehicle is kept; only its
// data bases are closed and opened again.
bool KezApp::reopenCurrentDb(bool showPage)
{
    closeDataBases(*this, nullptr, true);
    while (featureHistory_.size() > 1)
        featureHistory_.pop_front();
    DoWaitCursor(1);
    bool failed = false;
    try {
        Feature* current = currentFeature();
        failed = current && current->needsDb() && !openDb(0);
        // showFeature would return at once for the type that is already current, so the page is
        // forced.
        if (showPage && current)
            forceShowFeature(current->type());
    } catch (const CarDbErr&) {
        DoWaitCursor(-1);
        currentCarId_ = 0;
        throw;
    }
    DoWaitCursor(-1);
    return failed;
}

std::unique_ptr<KezDb> KezApp::openDbConnection(int kind, Car* car)
{
    return std::make_unique<KezDbConnection>(kind, car);
}

// Kind 0 is the data base of the current vehicle and needs its record; other kinds open without a
// car. Errors of the program's family raised while opening are handled here, and the caller sees
// only false. By then the current feature or vehicle may have changed, so callers must not rely on
// what they read before the call.
bool KezApp::openDb(int kind)
{
    Car car;
    if (kind == 0 && !loadCurrentVehicleRecord(car))
        return false;
    if (!dbArray_)
        dbArray_ = std::make_unique<KezDbArray>();
    // A data base that is already open is only selected, so repeated calls do not connect again.
    if (dbArray_->select(kind))
        return true;
    try {
        auto db = openDbConnection(kind, kind == 0 ? &car : nullptr);
        // mainRootNode compares this id with the current car to decide whether the data base can
        // be used as it is.
        if (kind == 0 && db)
            db->setCarId(car.carId);
        dbArray_->add(std::move(db), kind);
        return true;
    } catch (const KezException& e) {
        switch (static_cast<int>(e.code())) {
        case static_cast<int>(MessageCode::DiscDialogAnswered2):
            sendToMain(m_pMainWnd, kNewVehicleCommand);
            return false;
        case static_cast<int>(MessageCode::DiscNotInserted):
        case static_cast<int>(MessageCode::NoConnection): {
            // The aftermarket feature is not sent back here; when its entry fails,
            // activateCurrentFeature takes it to Home.
            Feature* current = currentFeature();
            if (!current || current->type() != kAftermarketFeature)
                goBackFeature(false);
            return false;
        }
        // This error ends the program: the message is shown, the main window closes, ExitInstance
        // tears down the application and the process ends with code 1.
        case static_cast<int>(MessageCode::DatesApart):
            e.report();
            if (m_pMainWnd && m_pMainWnd->m_hWnd)
                m_pMainWnd->SendMessage(WM_CLOSE);
            ExitInstance();
            endProcess(1);
            return false;
        default:
            // Any other error is shown, and the vehicle is forgotten as well before going back.
            e.report();
            goBackFeature(true);
            return false;
        }
    }
}

DbNode KezApp::currentRootNode(int kind)
{
    if (openDb(kind))
        if (KezDb* db = currentDb())
            return db->rootNode(0);
    return {};
}

// Unlike currentRootNode, it uses the selected data base without going through openDb when that
// one belongs to the current vehicle. The node is empty when nothing could be opened.
DbNode KezApp::mainRootNode(std::int32_t rootId)
{
    KezDb* db = currentDb();
    // The test for 0 matters: without a vehicle, a data base whose car id is 0 would otherwise
    // match.
    bool ready = db && db->carId() == currentCarId_ && currentCarId_ != 0;
    if (!ready) {
        if (!openDb(0))
            return {};
        db = currentDb();
    }
    return db ? db->rootNode(rootId) : DbNode{};
}

// Brings the stored record and the current car id into agreement. A missing record is read by the
// id and stored; if the ids still differ, the record wins and its vehicle becomes current. True
// says only that there is a CurrentVehicle: the record's car id can still be 0.
bool KezApp::loadCurrentVehicleRecord(Car& record)
{
    if (!currentVehicle_)
        return false;
    record = currentVehicle_->copyCar();
    if (record.carId == 0 && currentCarId_ != 0) {
        record = currentVehicle_->carDb().find(currentCarId_, true);
        currentVehicle_->setCar(record, nullptr, false);
    }
    if (record.carId != currentCarId_)
        setCurrentCar(record.carId, nullptr);
    return true;
}

// A null error, a file error or a changed disc is handled without a message. All nested waits end
// and the vehicle is forgotten; the user is then taken to Home, unless the worksheet is current,
// which stays.
void KezApp::handleDbError(const KezException* error)
{
    if (error && error->code() != MessageCode::FileError && error->code() != MessageCode::DiscChanged)
        error->report();
    while (m_nWaitCursorCount > 0)
        DoWaitCursor(-1);
    forgetCurrentVehicle();
    Feature* current = currentFeature();
    if (!current || current->type() != kWorksheetFeature)
        sendToMain(m_pMainWnd, kHomeCommand);
}

// The vehicle part, such as "1998 Make Model Engine" and seven spaces, appears only with a current
// vehicle; the program name and version follow in either case.
void KezApp::vehicleTitleLine(std::string& out)
{
    out.clear();
    Car car;
    if (currentCarId_ != 0 && loadCurrentVehicleRecord(car)) {
        out = car.yearText + " " + car.make + " " + car.model + " " + car.engine + "       ";
    }
    out += fw::loadResourceString(IDS_PROGRAM_NAME) + version_;
}

// Appends to the text and does not clear it first, unlike vehicleTitleLine.
void KezApp::dumpDbPath(std::string& out, const DbNode& node)
{
    char line[512];
    Car car;
    if (currentCarId_ != 0 && loadCurrentVehicleRecord(car)) {
        std::snprintf(line, sizeof line, "Car:\t%s  %s  %s  %s\r\n", car.yearText.c_str(),
                      car.make.c_str(), car.model.c_str(), car.engine.c_str());
        out += line;
        std::snprintf(line, sizeof line, "Ids:\t%d\t%d\t%d\t%d\r\n", car.yearId, car.makeId,
                      car.modelId, car.engineId);
        out += line;
        std::snprintf(line, sizeof line, "Car id:\t%d\r\n\r\n", car.carId);
        out += line;
    }
    // The path stays empty when no data base is open or when it is not a KezDbConnection.
    auto* db = dynamic_cast<KezDbConnection*>(currentDb());
    out += "Database:\t" + (db ? db->devicePath() : std::string()) + "\r\n\r\n";
    out += "Id\tLevel\tName (Node Type)\r\n______\t______\t_______________\r\n";
    try {
        // Runs from the given node up through its parents, so the root comes last. If reading a
        // parent fails, the error is shown, the lines written so far stay and the closing rule is
        // still added.
        for (DbNode n = node; !n.empty(); n = n.parent()) {
            std::snprintf(line, sizeof line, "%d\t%d\t", n.id(), n.level());
            out += line + n.name(false) + " (" + n.typeName() + ")\r\n";
        }
    } catch (const KezException& e) {
        e.report();
    }
    out += "\r\n" + std::string(72, '_') + "\r\n\r\n";
}

}  // namespace kez
