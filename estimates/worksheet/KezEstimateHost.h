#pragma once
// Kez's side of the estimate: the current vehicle, the update agent, the commands the estimate
// sends to the main window's windows and the timers of the lock keeper, all through the
// application's services. While no application runs every answer is the headless one.

#include <memory>

#include "estimates/EstimateHost.h"

namespace BRReusable::MFCHelpers {
class CWaitDialog;
}

namespace kez {

class KezEstimateHost : public EstimateHost {
public:
    KezEstimateHost();
    ~KezEstimateHost() override;

    std::int32_t currentCarId() override;
    bool loadCurrentVehicleRecord(Car& car) override;
    void setCurrentCar(std::int32_t carId) override;
    std::int32_t onlineCarId() override;
    void setOnlineCarId(std::int32_t id) override;
    void findCarFile(const std::string& path) override;
    void reportToUpdateAgent(int eventStringId, const std::string& text) override;
    Decimal informationAccessCharge() override;

    void broadcast(int command) override;
    void sendToMainWindow(int command) override;

    int startTimer(unsigned milliseconds, std::function<void()> tick) override;
    void killTimer(int timerId) override;
    void waitBriefly(unsigned milliseconds) override;
    void beginWaitCursor() override;
    void endWaitCursor() override;
    void showWaitDialog() override;
    void closeWaitDialog() override;

private:
    std::unique_ptr<BRReusable::MFCHelpers::CWaitDialog> waitDialog_;
    int waitDialogUses_ = 0;
};

// Makes Kez's host the estimate's.
void registerEstimateHost();

}  // namespace kez
