/*
 * Answers the estimate's requests by passing them to the application's services, with 0, false or
 * no action when a service is absent. Timers have no window, so their ticks are kept in a map by
 * timer id, from which onTimer looks them up. The wait cursor and the wait dialog are used in
 * pairs of begin and end calls.
 */
#include "estimates/worksheet/KezEstimateHost.h"

#include <map>

#include "estimates/InformationAccess.h"
#include "platform/framework/WinApp.h"
#include "platform/framework/Wnd.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Window.h"
#include "platform/os/Clock.h"
#include "reusable/windows/WaitDialog.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

// The ticks of the running window-less timers by their ids (the timer procedure has no room for
// its own data).
std::map<UINT_PTR, std::function<void()>>& timerTicks()
{
    static std::map<UINT_PTR, std::function<void()>> ticks;
    return ticks;
}

void onTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    auto found = timerTicks().find(id);
    // A timer message already in the queue can arrive after its timer was killed; it finds no
    // entry and is ignored.
    if (found == timerTicks().end())
        return;
    // A copy: the tick may kill its own timer.
    std::function<void()> tick = found->second;
    tick();
}

}  // namespace

std::int32_t KezEstimateHost::currentCarId()
{
    OpenData* data = openData();
    return data ? data->currentCarId() : 0;
}

bool KezEstimateHost::loadCurrentVehicleRecord(Car& car)
{
    OpenData* data = openData();
    return data && data->loadCurrentVehicleRecord(car);
}

void KezEstimateHost::setCurrentCar(std::int32_t carId)
{
    if (OpenData* data = openData())
        data->setCurrentCar(carId, nullptr);
}

std::int32_t KezEstimateHost::onlineCarId()
{
    OpenData* data = openData();
    return data ? data->onlineCarId() : 0;
}

void KezEstimateHost::setOnlineCarId(std::int32_t id)
{
    if (OpenData* data = openData())
        data->setOnlineCarId(id);
}

void KezEstimateHost::findCarFile(const std::string& path)
{
    if (OpenData* data = openData())
        data->findCarFile(path);
}

void KezEstimateHost::reportToUpdateAgent(int eventStringId, const std::string& text)
{
    if (ProgramSession* session = programSession())
        session->reportToUpdateAgent(static_cast<UINT>(eventStringId), text);
}

Decimal KezEstimateHost::informationAccessCharge() { return kez::informationAccessCharge(); }

void KezEstimateHost::broadcast(int command)
{
    MainWindowBars* bars = mainWindowBars();
    CWnd* main = bars ? bars->mainWindow() : nullptr;
    // Reaches the main window's descendants at every depth but not the main window itself, which
    // sendToMainWindow addresses.
    if (main && main->m_hWnd)
        main->SendMessageToDescendants(WM_COMMAND, static_cast<WPARAM>(command), 0, TRUE);
}

void KezEstimateHost::sendToMainWindow(int command)
{
    MainWindowBars* bars = mainWindowBars();
    CWnd* main = bars ? bars->mainWindow() : nullptr;
    if (main && main->m_hWnd)
        main->SendMessage(WM_COMMAND, static_cast<WPARAM>(command), 0);
}

int KezEstimateHost::startTimer(unsigned milliseconds, std::function<void()> tick)
{
    // With no window the system ignores the id passed in and chooses one, so only the returned
    // value can serve as the key. 0 means that no timer was started, and killTimer accepts it
    // without effect.
    const UINT_PTR id = SetTimer(nullptr, 0, milliseconds, &onTimer);
    if (id == 0)
        return 0;
    timerTicks()[id] = std::move(tick);
    return static_cast<int>(id);
}

void KezEstimateHost::killTimer(int timerId)
{
    if (timerId == 0)
        return;
    KillTimer(nullptr, static_cast<UINT_PTR>(timerId));
    timerTicks().erase(static_cast<UINT_PTR>(timerId));
}

// Constructor and destructor are defined here because the header only declares CWaitDialog, and
// the unique_ptr needs the complete type to delete it.
KezEstimateHost::KezEstimateHost() = default;

KezEstimateHost::~KezEstimateHost() = default;

void KezEstimateHost::waitBriefly(unsigned milliseconds)
{
    // The wait lasts at least the given time and can run over while messages are handled. Timer
    // ticks and commands may run inside it, so callers must expect state to change meanwhile.
    const std::uint64_t end = platform::Clock::ticks() + milliseconds;
    while (platform::Clock::ticks() < end) {
        // A quit asked for meanwhile is posted again for the message loop; the wait goes on.
        BRReusable::MFCHelpers::pumpWaitMessages();
        Sleep(10);
    }
}

void KezEstimateHost::beginWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

void KezEstimateHost::endWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void KezEstimateHost::showWaitDialog()
{
    // Uses are counted: after two calls the one dialog stays until the second closeWaitDialog.
    if (waitDialogUses_++ == 0)
        waitDialog_ = std::make_unique<BRReusable::MFCHelpers::CWaitDialog>();
}

void KezEstimateHost::closeWaitDialog()
{
    // A close without a matching show is ignored, which keeps the count from going below 0.
    if (waitDialogUses_ > 0 && --waitDialogUses_ == 0)
        waitDialog_.reset();
}

void registerEstimateHost()
{
    // Static, so the pointer handed over stays valid after this function returns.
    static KezEstimateHost host;
    setEstimateHost(&host);
}

}  // namespace kez
