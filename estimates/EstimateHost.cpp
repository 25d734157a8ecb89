#include "estimates/EstimateHost.h"

#include "estimates/EstimateInfo.h"
#include "estimates/EstimateRatesForm.h"
#include "platform/os/Clock.h"

namespace kez {

std::int32_t EstimateHost::currentCarId() { return 0; }
bool EstimateHost::loadCurrentVehicleRecord(Car&) { return false; }
void EstimateHost::setCurrentCar(std::int32_t) {}
std::int32_t EstimateHost::onlineCarId() { return 0; }
void EstimateHost::setOnlineCarId(std::int32_t) {}
void EstimateHost::findCarFile(const std::string&) {}
void EstimateHost::reportToUpdateAgent(int, const std::string&) {}
Decimal EstimateHost::informationAccessCharge() { return {}; }
void EstimateHost::broadcast(int) {}
void EstimateHost::sendToMainWindow(int) {}
int EstimateHost::startTimer(unsigned, std::function<void()>) { return 0; }
void EstimateHost::killTimer(int) {}
void EstimateHost::waitBriefly(unsigned milliseconds) { Sleep(milliseconds); }
void EstimateHost::beginWaitCursor() {}
void EstimateHost::endWaitCursor() {}
void EstimateHost::showWaitDialog() {}
void EstimateHost::closeWaitDialog() {}

EstimateWaitCursor::EstimateWaitCursor() : host_(estimateHost()) { host_.beginWaitCursor(); }
EstimateWaitCursor::~EstimateWaitCursor() { host_.endWaitCursor(); }
EstimateWaitDialog::EstimateWaitDialog() : host_(estimateHost()) { host_.showWaitDialog(); }
EstimateWaitDialog::~EstimateWaitDialog() { host_.closeWaitDialog(); }

void EstimateDialogs::showOtherVehicle(const Car&, const Car&) {}

EstimateDialogs::Answer EstimateDialogs::loadOtherVehicle(Car&, const Car&) { return Cancelled; }

EstimateDialogs::Answer EstimateDialogs::selectVehicle(Car&) { return Cancelled; }

EstimateDialogs::Answer EstimateDialogs::askName(EstimateInfo& info)
{
    return info.estimateName().empty() ? Cancelled : Accepted;
}

std::string EstimateDialogs::chooseEstimateFile() { return {}; }

EstimateDialogs::HandOverSave EstimateDialogs::askHandOverSave() { return HandOverSave::Cancelled; }

int EstimateDialogs::compareRates(const EstimateRateValues&, const EstimateRateValues&)
{
    return RateCompareDialog::kKeepRates;
}

namespace {

EstimateHost defaultHost;
EstimateHost* currentHost = &defaultHost;
EstimateDialogs defaultDialogs;
EstimateDialogs* currentDialogs = &defaultDialogs;

}  // namespace

EstimateHost& estimateHost() { return *currentHost; }
void setEstimateHost(EstimateHost* host) { currentHost = host ? host : &defaultHost; }
EstimateDialogs& estimateDialogs() { return *currentDialogs; }
void setEstimateDialogs(EstimateDialogs* dialogs)
{
    currentDialogs = dialogs ? dialogs : &defaultDialogs;
}

}  // namespace kez
