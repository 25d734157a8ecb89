#pragma once
// What the estimate needs of the program around it, as interfaces the higher layers implement:
// the application (EstimateHost: the current vehicle, the update agent, window broadcasts, the
// lock keeper's timer) and the estimate's dialogs (EstimateDialogs: vehicle, name, load and save
// prompts). Each has a headless default, so estimates are kept and tested without a window
// system; the defaults have no vehicle and answer every dialog as if it were cancelled, except
// the name dialog, which takes the name the estimate already has.

#include <cstdint>
#include <functional>
#include <string>

#include "data/Car.h"
#include "estimates/Decimal.h"
#include "resources/estimates/EstimatesResources.h"

namespace kez {

class EstimateInfo;
class EstimateRateValues;

// Window commands of the estimate.
enum EstimateCommand {
    EstimateChangedCommand = ID_ESTIMATE_CHANGED,      // to every window below the main window
    EstimateVehicleCommand = ID_ESTIMATE_TOOK_VEHICLE,  // the same: the estimate took the vehicle
    VehicleChangedCommand = ID_VEHICLE_CHANGED,  // to the main window: the vehicle was dropped
};

class EstimateHost {
public:
    virtual ~EstimateHost() = default;

    // The current car id, without asking for a vehicle; 0 when none.
    virtual std::int32_t currentCarId();
    // Copies the current vehicle's record; false when there is no current-vehicle object.
    virtual bool loadCurrentVehicleRecord(Car& car);
    // Makes a car id current (0 drops the current vehicle).
    virtual void setCurrentCar(std::int32_t carId);
    virtual std::int32_t onlineCarId();
    virtual void setOnlineCarId(std::int32_t id);
    // Looks for the vehicle file at the path; may raise KezDbException 2033.
    virtual void findCarFile(const std::string& path);
    virtual void reportToUpdateAgent(int eventStringId, const std::string& text);
    // The information-access charge a new estimate gets as a line; 0 for none.
    virtual Decimal informationAccessCharge();

    // Sends a command to every window below the main window (nothing without a main window).
    virtual void broadcast(int command);
    // Sends a command to the main window.
    virtual void sendToMainWindow(int command);

    // A window-less timer whose tick runs on the user-interface thread; 0 when none could be
    // started (the headless default starts none).
    virtual int startTimer(unsigned milliseconds, std::function<void()> tick);
    virtual void killTimer(int timerId);
    // Waits a little while another computer holds a lock, letting window messages run.
    virtual void waitBriefly(unsigned milliseconds);
    // The wait cursor while the estimate works on its folder: each begin is paired with an
    // end, and pairs nest.
    virtual void beginWaitCursor();
    virtual void endWaitCursor();
    // The wait dialog while the estimate waits for a lock file of its folder: the program
    // takes no other command until it closes. Pairs nest as the cursor's do.
    virtual void showWaitDialog();
    virtual void closeWaitDialog();
};

class EstimateDialogs {
public:
    enum Answer { Cancelled = 0, Accepted = 1 };

    virtual ~EstimateDialogs() = default;

    // The estimate belongs to another vehicle than the current one (shown, not asked).
    virtual void showOtherVehicle(const Car& estimateCar, const Car& currentCar);
    // A loaded estimate of another vehicle than the current one: on OK the dialog makes the
    // estimate's vehicle current and may replace `estimateCar` by the current record.
    virtual Answer loadOtherVehicle(Car& estimateCar, const Car& currentCar);
    // A loaded estimate with a vehicle while none is current; the same on OK.
    virtual Answer selectVehicle(Car& estimateCar);
    // The estimate's name and vehicle identification text before a save; on OK both are stored
    // into the information (the name is not empty then).
    virtual Answer askName(EstimateInfo& info);
    // The load dialog: the file name of the chosen index entry, or empty.
    virtual std::string chooseEstimateFile();
    // The rate-compare dialog over the rates that differ from the defaults: the id of the
    // button that ended it (RateCompareDialog::kUseDefaults takes the defaults).
    virtual int compareRates(const EstimateRateValues& estimate,
                             const EstimateRateValues& defaults);
    // The estimate is not saved while a shop-management program waits for a hand-over: keep it
    // for the hand-over, discard it, or save it first (the three choices, the first checked).
    enum class HandOverSave { Cancelled, KeepCurrent, Discard, SaveFirst };
    virtual HandOverSave askHandOverSave();
};

// The host's wait cursor from construction to destruction.
class EstimateWaitCursor {
public:
    EstimateWaitCursor();
    ~EstimateWaitCursor();
    EstimateWaitCursor(const EstimateWaitCursor&) = delete;
    EstimateWaitCursor& operator=(const EstimateWaitCursor&) = delete;

private:
    EstimateHost& host_;
};

// The host's wait cursor and wait dialog from construction to destruction.
class EstimateWaitDialog {
public:
    EstimateWaitDialog();
    ~EstimateWaitDialog();
    EstimateWaitDialog(const EstimateWaitDialog&) = delete;
    EstimateWaitDialog& operator=(const EstimateWaitDialog&) = delete;

private:
    EstimateWaitCursor cursor_;
    EstimateHost& host_;
};

// The process-wide implementations; null restores the defaults.
EstimateHost& estimateHost();
void setEstimateHost(EstimateHost* host);
EstimateDialogs& estimateDialogs();
void setEstimateDialogs(EstimateDialogs* dialogs);

}  // namespace kez
