// The current vehicle and its data bases: choosing a vehicle, opening its data bases and what a
// failure to open them does, and the commands that change the vehicle.

#include <cstdio>

#include "data/CarDb.h"
#include "data/CurrentVehicle.h"
#include "data/FindDlg.h"
#include "data/KezDbConnection.h"
#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/EstimateService.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/KezResources.h"
#include "shell/app/KezApp.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/frame/MainFrame.h"
#include "shell/services/ShellServices.h"

namespace kez {

namespace {

// SendMessage returns after the command has been handled, so callers must expect the vehicle, the
// feature or the panes to have changed by then.
void sendToMain(CWnd* main, UINT command)
{
    if (main && main->m_hWnd)
        main->SendMessage(WM_COMMAND, command);
}

// Nodes keep a plain pointer to their data base: every handle the pages and, when asked, the
// features of the main list hold goes before the data bases close.
void closeDataBases(KezApp& app, Feature* except, bool tellFeatures)
{
    // The feature given as except is not told; its pages are still cleared below if they show in a
    // pane.
    if (tellFeatures)
        for (const auto& feature : app.features().mainFeatures())
            if (feature.get() != except)
                feature->vehicleChanged();
    for (GuiView* view : app.panes().views())
        if (auto* page = view ? dynamic_cast<DbPage*>(view->page()) : nullptr) {
            page->clearNode();
            page->clearNodes();
        }
    // Comes last, once the nodes that point into the data bases are gone.
    if (KezDbArray* dbs = app.dbArray())
        dbs->removeAll();
}

// The commands that change the vehicle.
class VehicleCommands : public CCmdTarget {
public:
    explicit VehicleCommands(KezApp& app) : app_(app) {}

protected:
    void OnVehicleChanged();
    void OnNewVehicle();
    void OnPreviousVehicle() { app_.choosePreviousVehicle(); }
    // The user cannot change the vehicle by these commands while vehicleFromDde() is true.
    void OnUpdateVehicleCommands(CCmdUI* ui) { ui->Enable(!app_.vehicleFromDde()); }
    DECLARE_MESSAGE_MAP()

private:
    // The application owns this object through vehicleCommands_, so the reference stays valid for
    // its whole life.
    KezApp& app_;
};

BEGIN_MESSAGE_MAP(VehicleCommands, CCmdTarget)
    ON_COMMAND(kVehicleChangedCommand, OnVehicleChanged)
    ON_COMMAND(kNewVehicleCommand, OnNewVehicle)
    ON_COMMAND(kPreviousVehicleCommand, OnPreviousVehicle)
    ON_UPDATE_COMMAND_UI(kNewVehicleCommand, OnUpdateVehicleCommands)
    ON_UPDATE_COMMAND_UI(kPreviousVehicleCommand, OnUpdateVehicleCommands)
END_MESSAGE_MAP()

void VehicleCommands::OnVehicleChanged()
{
    CMainFrame* frame = app_.mainFrame();
    // Passing false means the user is not asked for a vehicle; without one, the four status panes
    // are just emptied.
    if (app_.ensureVehicle(false) == 0) {
        if (frame)
            for (int pane = 1; pane <= 4; ++pane)
                frame->setStatusText(nullptr, pane);
        app_.setStatusMessage(0);
        return;
    }
    Car car;
    if (!app_.loadCurrentVehicleRecord(car) || !frame)
        return;
    // Shortens a four-digit year to its last two digits: "1998" gives "98". A text of two
    // characters or fewer is shown whole.
    std::string year = car.yearText.size() > 2 ? car.yearText.substr(2, 2) : car.yearText;
    frame->setStatusText(year.c_str(), 1);
    frame->setStatusText(car.make.c_str(), 2);
    frame->setStatusText(car.model.c_str(), 3);
    frame->setStatusText(car.engine.c_str(), 4);
}

void VehicleCommands::OnNewVehicle()
{
    CurrentVehicle* vehicle = app_.currentVehicle();
    if (!vehicle)
        return;
    auto& services = shellServices();
    // A program waiting for a hand-over asked for the vehicle: the estimate goes to it unsaved.
    if (!estimateServiceState().handOverOpen && !currentEstimate().confirmSave())
        return;
    // A result of 0 from the charge hook stops the choice; a hook that is not set lets it go on.
    if (services.printInformationAccessCharge && services.printInformationAccessCharge() == 0)
        return;
    std::int32_t carId = vehicle->chooseNew();
    // Nothing was chosen: the current vehicle stays and the feature page is shown again.
    if (carId == 0) {
        sendToMain(app_.mainWindow(), kShowFeaturePageCommand);
        return;
    }
    Car car = vehicle->carDb().find(carId, true);
    char text[512];
    // snprintf cuts a longer text to the buffer, which holds 511 characters and the terminator.
    std::snprintf(text, sizeof text, "%d | %s | %s | %s | %s", carId, car.yearText.c_str(),
                  car.make.c_str(), car.model.c_str(), car.engine.c_str());
    if (services.reportToUpdateAgent)
        services.reportToUpdateAgent(IDS_NEW_VEHICLE_EVENT, text);
    // Done after the report, since it closes the data bases, may open new ones and can throw.
    app_.setCurrentCar(carId, nullptr);
}

}  // namespace

// Does nothing while the splash window is up. The tests run from left to right, so the user is
// asked about saving the estimate only when a change is possible at all.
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

// Created on first use and then kept; the command route asks for it whenever earlier targets have
// not handled a command.
CCmdTarget* KezApp::vehicleCommands()
{
    if (!vehicleCommands_)
        vehicleCommands_ = std::make_unique<VehicleCommands>(*this);
    return vehicleCommands_.get();
}

// Closes the data bases before the ids are reset, then empties the vehicle's status panes and
// record.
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

// Returns the current car id, or 0 if there is none. With ask set, the new-vehicle command runs to
// its end before the id is read, but the user may have cancelled, so callers must still test for
// 0.
std::int32_t KezApp::ensureVehicle(bool ask)
{
    setDiscDialogIds(IDS_DISC_DIALOG_FIRST, IDS_DISC_DIALOG_SECOND, FindDlg::StandardHelp);
    if (ask && currentCarId_ == 0) {
        bool waiting = m_nWaitCursorCount > 0;
        sendToMain(m_pMainWnd, kNewVehicleCommand);
        // Choosing a vehicle can change the cursor; code 0 restores the wait cursor without
        // altering the count.
        if (waiting)
            DoWaitCursor(0);
    }
    return currentCarId_;
}

// Switches to another car, or to none with 0. The data bases of the old car are closed before the
// id changes, and the new one is opened right away only if the current feature needs it.
void KezApp::setCurrentCar(std::int32_t carId, Feature* except)
{
    // The same car keeps its data bases open; the main window is merely told that the choice did
    // not change anything.
    if (carId == currentCarId_) {
        sendToMain(m_pMainWnd, kSameVehicleCommand);
        return;
    }
    closeDataBases(*this, except, true);
    // Must be set before openDb, which loads the vehicle record and calls back into this method if
    // the record's id differs from currentCarId_.
    currentCarId_ = carId;
    onlineCarId_ = 0;
    features_.keepLastFeatureOnly();
    if (carId != 0) {
        DoWaitCursor(1);
        try {
            Feature* current = features_.currentFeature();
            bool failed = current && current->needsDb() && openDb(0) == DbOpening::Failed;
            DoWaitCursor(-1);
            // openDb has already dealt with the failure, perhaps by going to another feature, so
            // the feature page is not requested here.
            if (failed)
                return;
        } catch (const CarDbErr&) {
            // The exception skipped the DoWaitCursor(-1) above, so the wait is ended here. The id
            // goes back to 0 to leave no car current whose data base could not be reached.
            DoWaitCursor(-1);
            currentCarId_ = 0;
            throw;
        }
    } else if (currentVehicle_) {
        currentVehicle_->clearCar();
    }
    sendToMain(m_pMainWnd, kShowFeaturePageCommand);
    Feature* current = features_.currentFeature();
    // The estimate feature is shown in the single view.
    if (panes_.splitter() && current && current->type() == kEstimateFeature)
        panes_.removeSplitters();
}

// Closes the data bases and opens the current car's again under the same id. A feature that needs
// no data base gives Done without opening one.
DbOpening KezApp::reopenCurrentDb(bool showPage)
{
    closeDataBases(*this, nullptr, true);
    features_.keepLastFeatureOnly();
    DoWaitCursor(1);
    bool failed = false;
    try {
        Feature* current = features_.currentFeature();
        failed = current && current->needsDb() && openDb(0) == DbOpening::Failed;
        // Runs even after a failed opening, since showPage does not depend on the result.
        if (showPage && current)
            features_.forceShowFeature(current->type());
    } catch (const CarDbErr&) {
        DoWaitCursor(-1);
        currentCarId_ = 0;
        throw;
    }
    DoWaitCursor(-1);
    return failed ? DbOpening::Failed : DbOpening::Done;
}

// The car is passed for kind 0 alone; openDb gives null for the other kinds.
std::unique_ptr<KezDb> KezApp::openDbConnection(int kind, Car* car)
{
    return std::make_unique<KezDbConnection>(kind, car);
}

// Makes the data base of the given kind the selected one, opening it if needed. Kind 0 belongs to
// the current vehicle and needs its record. Failures raised as KezException are handled here and
// become Failed; other exceptions reach the caller.
DbOpening KezApp::openDb(int kind)
{
    Car car;
    if (kind == 0 && !loadCurrentVehicleRecord(car))
        return DbOpening::Failed;
    if (!dbArray_)
        dbArray_ = std::make_unique<KezDbArray>();
    // A data base of this kind that is already open is selected and not opened again.
    if (dbArray_->select(kind))
        return DbOpening::Done;
    try {
        auto db = openDbConnection(kind, kind == 0 ? &car : nullptr);
        // mainRootNode compares this id with currentCarId_ to see whether the open data base still
        // fits.
        if (kind == 0 && db)
            db->setCarId(car.carId);
        // Added last, so a connection that throws while being built leaves no entry in the array.
        dbArray_->add(std::move(db), kind);
        return DbOpening::Done;
    } catch (const KezException& e) {
        switch (static_cast<int>(e.code())) {
        case static_cast<int>(MessageCode::DiscDialogAnswered2):
            // The user may pick another vehicle within this call, but the opening that was asked
            // for still counts as failed.
            sendToMain(m_pMainWnd, kNewVehicleCommand);
            return DbOpening::Failed;
        case static_cast<int>(MessageCode::DiscNotInserted):
        case static_cast<int>(MessageCode::NoConnection): {
            Feature* current = features_.currentFeature();
            // The aftermarket feature stays on screen without its data; other features give way to
            // the previous one. The error is not reported here.
            if (!current || current->type() != kAftermarketFeature)
                features_.goBackFeature(false);
            return DbOpening::Failed;
        }
        case static_cast<int>(MessageCode::DatesApart):
            // This error ends the program: it is reported, the main window is closed, and the
            // process stops with exit code 1.
            e.report();
            if (m_pMainWnd && m_pMainWnd->m_hWnd)
                m_pMainWnd->SendMessage(WM_CLOSE);
            ExitInstance();
            endProcess(1);
            return DbOpening::Failed;
        default:
            e.report();
            features_.goBackFeature(true);
            return DbOpening::Failed;
        }
    }
}

// Gives an empty node when the data base cannot be opened.
DbNode KezApp::currentRootNode(int kind)
{
    if (openDb(kind) == DbOpening::Done)
        if (KezDb* db = currentDb())
            return db->rootNode(0);
    return {};
}

DbNode KezApp::mainRootNode(std::int32_t rootId)
{
    KezDb* db = currentDb();
    // The open data base is used as it is when it belongs to the current car. Otherwise openDb(0)
    // selects or opens the right one, for example when the ids are 12 and 15 or no car is set.
    bool ready = db && db->carId() == currentCarId_ && currentCarId_ != 0;
    if (!ready) {
        if (openDb(0) == DbOpening::Failed)
            return {};
        db = currentDb();
    }
    return db ? db->rootNode(rootId) : DbNode{};
}

// Copies the vehicle record and brings it into line with currentCarId_. True means that there is a
// CurrentVehicle, not that a car is chosen: the record's id can still be 0.
bool KezApp::loadCurrentVehicleRecord(Car& record)
{
    if (!currentVehicle_)
        return false;
    record = currentVehicle_->copyCar();
    // The id is known but the record is empty, so it is read from the car data base and stored for
    // the next call.
    if (record.carId == 0 && currentCarId_ != 0) {
        record = currentVehicle_->carDb().find(currentCarId_, true);
        currentVehicle_->setCar(record, nullptr, false);
    }
    // The record wins over the id: with record 7 and current id 5, car 7 becomes current and the
    // data bases of car 5 are closed. The nested call sets the id first, so a load inside it finds
    // 7 equal to 7 and goes no further.
    if (record.carId != currentCarId_)
        setCurrentCar(record.carId, nullptr);
    return true;
}

// Brings the program back to a state without a vehicle after a data base error. A null error, a
// file error or a changed disc is not reported.
void KezApp::handleDbError(const KezException* error)
{
    if (error && error->code() != MessageCode::FileError && error->code() != MessageCode::DiscChanged)
        error->report();
    // The exception may have skipped several DoWaitCursor(-1) calls; the loop makes up for them,
    // so the cursor and the status text return to normal.
    while (m_nWaitCursorCount > 0)
        DoWaitCursor(-1);
    forgetCurrentVehicle();
    Feature* current = features_.currentFeature();
    // The worksheet feature stays where it is; the others go to the home page.
    if (!current || current->type() != kWorksheetFeature)
        sendToMain(m_pMainWnd, kHomeCommand);
}

void KezApp::vehicleTitleLine(std::string& out)
{
    out.clear();
    Car car;
    if (currentCarId_ != 0 && loadCurrentVehicleRecord(car)) {
        out = car.yearText + " " + car.make + " " + car.model + " " + car.engine + "       ";
    }
    // Without a current car, the line consists of the program name and version alone.
    out += fw::loadResourceString(IDS_PROGRAM_NAME) + version_;
}

// Appends to out without clearing it, so a caller can put text in front.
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
    auto* db = dynamic_cast<KezDbConnection*>(currentDb());
    // A current data base that is not a KezDbConnection, or none at all, leaves the path blank.
    out += "Database:\t" + (db ? db->devicePath() : std::string()) + "\r\n\r\n";
    out += "Id\tLevel\tName (Node Type)\r\n______\t______\t_______________\r\n";
    try {
        // Walks from the node up through its parents, so the deepest level is listed first and the
        // root last.
        for (DbNode n = node; !n.empty(); n = n.parent()) {
            std::snprintf(line, sizeof line, "%d\t%d\t", n.id(), n.level());
            // The name is joined as a string rather than printed into line, so the buffer size
            // does not cut it.
            out += line + n.name(false) + " (" + n.typeName() + ")\r\n";
        }
    } catch (const KezException& e) {
        // A read error ends the walk; the levels found so far stay in the text and the closing
        // rule is still added.
        e.report();
    }
    out += "\r\n" + std::string(72, '_') + "\r\n\r\n";
}

}  // namespace kez
