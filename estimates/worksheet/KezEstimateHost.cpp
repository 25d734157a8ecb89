#include "estimates/worksheet/KezEstimateHost.h"

#include <map>

#include "estimates/InformationAccess.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Window.h"
#include "platform/os/Clock.h"
#include "shell/app/KezApp.h"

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
    if (found == timerTicks().end())
        return;
    // A copy: the tick may kill its own timer.
    std::function<void()> tick = found->second;
    tick();
}

}  // namespace

std::int32_t KezEstimateHost::currentCarId()
{
    KezApp* app = KezApp::instance();
    return app ? app->currentCarId() : 0;
}

bool KezEstimateHost::loadCurrentVehicleRecord(Car& car)
{
    KezApp* app = KezApp::instance();
    return app && app->loadCurrentVehicleRecord(car) == 0;
}

void KezEstimateHost::setCurrentCar(std::int32_t carId)
{
    if (KezApp* app = KezApp::instance())
        app->setCurrentCar(carId, nullptr);
}

std::int32_t KezEstimateHost::onlineCarId()
{
    KezApp* app = KezApp::instance();
    return app ? app->onlineCarId() : 0;
}

void KezEstimateHost::setOnlineCarId(std::int32_t id)
{
    if (KezApp* app = KezApp::instance())
        app->setOnlineCarId(id);
}

void KezEstimateHost::findCarFile(const std::string& path)
{
    if (KezApp* app = KezApp::instance())
        app->findCarFile(path);
}

void KezEstimateHost::reportToUpdateAgent(int eventStringId, const std::string& text)
{
    if (KezApp* app = KezApp::instance())
        app->reportToUpdateAgent(static_cast<UINT>(eventStringId), text);
}

Decimal KezEstimateHost::informationAccessCharge() { return kez::informationAccessCharge(); }

void KezEstimateHost::broadcast(int command)
{
    KezApp* app = KezApp::instance();
    CWnd* main = app ? app->mainWindow() : nullptr;
    if (main && main->m_hWnd)
        main->SendMessageToDescendants(WM_COMMAND, static_cast<WPARAM>(command), 0, TRUE);
}

void KezEstimateHost::sendToMainWindow(int command)
{
    KezApp* app = KezApp::instance();
    CWnd* main = app ? app->mainWindow() : nullptr;
    if (main && main->m_hWnd)
        main->SendMessage(WM_COMMAND, static_cast<WPARAM>(command), 0);
}

int KezEstimateHost::startTimer(unsigned milliseconds, std::function<void()> tick)
{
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

void KezEstimateHost::waitBriefly(unsigned milliseconds)
{
    const std::uint64_t end = platform::Clock::ticks() + milliseconds;
    MSG msg;
    while (platform::Clock::ticks() < end) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The end of the program is left for the message loop.
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
}

void registerEstimateHost()
{
    static KezEstimateHost host;
    setEstimateHost(&host);
}

}  // namespace kez
