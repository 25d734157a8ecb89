/*
 * Serves estimates to another program over DDE. An execute transaction carries a request that
 * opens or ends a hand-over; opening one brings the main window forward, settles the current
 * estimate and vehicle, and sends the user to the estimating or worksheet page. The finished
 * answer travels the other way: a posted advise makes DDE call back for data, and the answer is
 * then built from the current estimate. Both directions share the estimate service state and one
 * set of DDE handles, which exist only between start and stop.
 */
#include "estimates/service/EstimateDdeService.h"

#include "data/CarDb.h"
#include "data/CurrentVehicle.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/EstimateService.h"
#include "estimates/EstimateSetup.h"
#include "platform/gui/Clipboard.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Window.h"
#include "resources/kez/FeatureCommands.h"
#include "resources/kez/MainMenuCommands.h"
#include "shell/controls/Colors.h"
#include "shell/features/Feature.h"
#include "shell/frame/MainFrame.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/ShellCommands.h"
#include "shell/services/ShellServices.h"

namespace kez {

namespace {

// The DDE instance and its name handles. An instance of 0 means the service is not running; start,
// stop and notify all test for that.
struct Service {
    DWORD instance = 0;
    HSZ service = nullptr;
    HSZ topic = nullptr;
    HSZ item = nullptr;
};
Service g_service;

// DDEML takes flags and booleans through the same return type as data handles, hence the cast.
HDDEDATA answerOf(std::uintptr_t value) { return reinterpret_cast<HDDEDATA>(value); }

// SendMessage returns only after the command is handled, so callers can rely on its effect in
// their next step. Without a main window the command is dropped.
void sendCommand(UINT command)
{
    MainWindowBars* bars = mainWindowBars();
    if (CWnd* main = bars ? bars->mainWindow() : nullptr; main && main->m_hWnd)
        main->SendMessage(WM_COMMAND, command);
}

// The worksheet's page follows the hand-over (its save button reads "&Send..." while one is
// open).
void refreshWorksheet()
{
    FeatureStack* features = featureStack();
    Feature* current = features ? features->currentFeature() : nullptr;
    if (current && current->type() == kWorksheetFeature && shellServices().refreshSendButton)
        shellServices().refreshSendButton();
}

void bringMainWindowForward()
{
    HWND main = FindWindowA("BR.CMainFrame", nullptr);
    if (!main)
        return;
    if (IsIconic(main))
        ShowWindow(main, SW_RESTORE);
    // A dialog open over the main window is brought forward in its place, since its owner may be
    // disabled.
    SetForegroundWindow(GetLastActivePopup(main));
}

// Makes the requested vehicle current; false when the vehicle file lacks it (shown to the user).
bool selectRequestedVehicle(OpenData& data, std::int32_t carId)
{
    try {
        CurrentVehicle* vehicle = data.currentVehicle();
        // A different car is cleared before the new one is set; if the requested car is already
        // current, it stays.
        if (vehicle && vehicle->copyCar().carId != 0 && data.ensureVehicle(false) != carId)
            vehicle->clearCar();
        data.setCurrentCar(carId, nullptr);
    } catch (const CarDbErr& e) {
        e.report();
        return false;
    }
    sendCommand(kVehicleChangedCommand);
    // Stays set until an advise request whose answer kind is not 1 clears it.
    data.setVehicleFromDde(true);
    return true;
}

// Whether the vehicle file holds the car. A request naming a car it lacks opens no hand-over, as
// the shell chooses no such car.
bool knownVehicle(std::int32_t carId)
{
    OpenData* data = openData();
    CurrentVehicle* vehicle = data ? data->currentVehicle() : nullptr;
    if (!vehicle || carId <= 0)
        return false;
    try {
        // The id is compared as well, so a lookup that returns some other record counts as
        // unknown.
        return vehicle->carDb().find(carId, false).carId == carId;
    } catch (const CarDbErr&) {
        return false;
    }
}

// Only these modes have their vehicle checked up front; a readable request with mode 1, for
// example, goes straight to takeRequest.
bool asksForEstimate(const EstimateRequest& request)
{
    return request.readable && (request.mode == 0 || request.mode == 2 || request.mode == 4);
}

// Runs one request and returns DDE_FACK or null, which DDE reads as not processed. The vehicle
// check comes before takeRequest, so a request for an unknown car leaves the state untouched.
HDDEDATA execute(HDDEDATA data)
{
    DWORD size = 0;
    const BYTE* bytes = DdeAccessData(data, &size);
    const EstimateRequest request = readEstimateRequest(bytes, bytes ? size : 0);
    EstimateServiceState& state = estimateServiceState();
    // While a hand-over is open every request is refused as busy, whatever vehicle it names.
    if (asksForEstimate(request) && !state.handOverOpen && request.vehicleId != 0 &&
        !knownVehicle(request.vehicleId))
        return nullptr;
    switch (state.takeRequest(request)) {
    case EstimateServiceState::Outcome::NotProcessed: return nullptr;
    case EstimateServiceState::Outcome::Ended: refreshWorksheet(); return nullptr;
    case EstimateServiceState::Outcome::Refused: return answerOf(DDE_FACK);
    case EstimateServiceState::Outcome::Opened: break;
    }
    refreshWorksheet();
    bringMainWindowForward();
    // With a vehicle given, the current estimate is discarded without asking. Otherwise the user
    // may decline at the save prompt, which ends the hand-over at once.
    if (state.vehicleGiven) {
        currentEstimate().discard();
        if (FeatureStack* features = featureStack())
            features->pushFeatureHistory(kWorksheetFeature);
    } else if (!currentEstimate().confirmSave()) {
        state.endHandOver(1);
        refreshWorksheet();
        return answerOf(DDE_FACK);
    }
    // The program's window colour is the system's again.
    replaceWindowColor(GetSysColor(COLOR_WINDOW));
    // The kept estimate is shown on the worksheet, and the vehicle steps below are skipped.
    if (state.keepCurrentEstimate) {
        sendCommand(ID_FEATURE_WORKSHEET);
        return answerOf(DDE_FACK);
    }
    bool vehicleSet = false;
    if (OpenData* vehicleData = openData(); request.vehicleId != 0 && vehicleData) {
        vehicleSet = selectRequestedVehicle(*vehicleData, request.vehicleId);
        // A vehicle the file lacks: the request goes on as one without a vehicle.
        if (!vehicleSet)
            state.vehicleGiven = false;
    }
    // Reached with no vehicle set when the id is 0, no data is open or the selection failed. A
    // request with id 0 thus sends the new-vehicle command and then the estimating command.
    if (!vehicleSet)
        sendCommand(kNewVehicleCommand);
    MainWindowBars* bars = mainWindowBars();
    if (CMainFrame* frame = bars ? bars->mainFrame() : nullptr)
        frame->showTitleBar(true);
    sendCommand(ID_FEATURE_ESTIMATING);
    return answerOf(DDE_FACK);
}

// Supplies the data for an advise loop, only as CF_TEXT and only for this service's topic and
// item; DdeCmpStringHandles returns 0 for equal names.
HDDEDATA adviseRequest(UINT format, HSZ topic, HSZ item)
{
    if (format != CF_TEXT || DdeCmpStringHandles(topic, g_service.topic) != 0 ||
        DdeCmpStringHandles(item, g_service.item) != 0)
        return nullptr;
    EstimateServiceState& state = estimateServiceState();
    // Read before the answer is built, so the test below uses the kind as it stood at the start.
    const int kind = state.currentAnswerKind();
    Estimate* estimate = currentEstimate().estimate(true);
    std::vector<char> answer = buildEstimateAnswer(*estimate, state, EstimateSetup());
    if (kind != 1)
        if (OpenData* data = openData())
            data->setVehicleFromDde(false);
    if (answer.empty())
        return nullptr;
    // DDE copies the bytes into its own object, so the local vector may go out of scope on return.
    return DdeCreateDataHandle(g_service.instance, reinterpret_cast<LPBYTE>(answer.data()),
                               static_cast<DWORD>(answer.size()), 0, g_service.item, CF_TEXT, 0);
}

}  // namespace

// A second call while running does nothing. DDE delivers callbacks on the thread that initialized
// it, so that thread must pump messages.
void startEstimateService()
{
    if (g_service.instance != 0)
        return;
    if (DdeInitializeA(&g_service.instance, &estimateServiceCallback,
                       APPCLASS_STANDARD | CBF_SKIP_ALLNOTIFICATIONS, 0) != DMLERR_NO_ERROR) {
        // Keeps the not-running mark, so a later start can try again.
        g_service.instance = 0;
        return;
    }
    g_service.service = DdeCreateStringHandleA(g_service.instance, "KIV", CP_WINANSI);
    g_service.topic = DdeCreateStringHandleA(g_service.instance, "ESTIMATESERVICE", CP_WINANSI);
    g_service.item = DdeCreateStringHandleA(g_service.instance, "ESTIMATE", CP_WINANSI);
    DdeNameService(g_service.instance, g_service.service, nullptr, DNS_REGISTER);
    estimateServiceState().postAdvise = &notifyEstimateService;
}

// Order matters: the open hand-over ends while postAdvise and the DDE instance still exist, then
// the hook is removed, and only then are the handles freed.
void stopEstimateService()
{
    if (g_service.instance == 0)
        return;
    // A program still waiting for its estimate hears that the hand-over was cancelled.
    if (estimateServiceState().handOverOpen)
        estimateServiceState().endHandOver(1);
    estimateServiceState().postAdvise = nullptr;
    DdeFreeStringHandle(g_service.instance, g_service.service);
    DdeFreeStringHandle(g_service.instance, g_service.topic);
    DdeFreeStringHandle(g_service.instance, g_service.item);
    DdeUninitialize(g_service.instance);
    // Back to instance 0, which lets the service be started again.
    g_service = Service{};
}

// Sends no data itself: DDE answers the post with an XTYP_ADVREQ callback for the advise loops on
// this item, and adviseRequest builds the text there.
void notifyEstimateService()
{
    if (g_service.instance != 0)
        DdePostAdvise(g_service.instance, g_service.topic, g_service.item);
}

// Connections and advise loops are accepted without looking at their names; topic and item are
// compared when data is asked for. Other transactions, such as a plain XTYP_REQUEST, get null.
HDDEDATA estimateServiceCallback(UINT type, UINT format, HCONV, HSZ topic, HSZ item,
                                 HDDEDATA data, DdeCallbackUlong, DdeCallbackUlong)
{
    switch (type) {
    case XTYP_CONNECT:
    case XTYP_ADVSTART:
    case XTYP_ADVSTOP: return answerOf(1);
    case XTYP_EXECUTE: return execute(data);
    case XTYP_ADVREQ: return adviseRequest(format, topic, item);
    default: return nullptr;
    }
}

}  // namespace kez
