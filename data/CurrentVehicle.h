#pragma once
// The vehicle the program works on: its record, the vehicle file it comes from, and the two ways
// of choosing one (the new-vehicle and previous-vehicle dialogs, through the VehicleChooser). A
// chosen vehicle goes to the head of the vehicle history, the host is told by a posted command,
// and the engine analyzer's vehicle file follows it.

#include <cstdint>
#include <memory>
#include <string>

#include "data/Car.h"
#include "data/CarDb.h"
#include "data/VehicleSeams.h"

namespace kez {

class CarHistory;

class CurrentVehicle {
public:
    // An empty vehicle-file path means ".\brimolt.car". Nothing is opened yet.
    CurrentVehicle(const std::string& carFilePath, const std::string& historyPath);

    // The host posted on every change, and the command it is given (300 in the main program).
    void setNotify(VehicleHost* host, int command);
    void setCoverageCallback(CoverageCallback callback) { coverage_ = std::move(callback); }

    Car copyCar() const { return car_; }
    // Makes the record current (a car id of 0 changes nothing); with `addToHistory`, puts it at
    // the head of the given history, or of one over the history path when none is given. A
    // failure to write the history is reported and the change goes on.
    void setCar(const Car& car, CarHistory* history, bool addToHistory);
    // Makes the record current when the vehicle file holds its car id and answers the id;
    // otherwise answers 0 and changes nothing.
    std::int32_t selectById(const Car& car, bool addToHistory);
    // No vehicle is current any more (the record is all zero).
    void clearCar() { car_ = Car{}; }
    // Another vehicle file; the old one is closed.
    void setCarFile(const std::string& path);

    // Run the new-vehicle or previous-vehicle dialog; answer the current car id afterwards.
    std::int32_t chooseNew();
    std::int32_t choosePrevious();

    CarDb& carDb() { return *carDb_; }
    const std::string& carFilePath() const { return carFilePath_; }
    const std::string& historyPath() const { return historyPath_; }

private:
    // Lets the host bring the local vehicle file up to date; false when it reported that it
    // could not.
    bool prepareChoice();

    Car car_;
    std::string carFilePath_;
    std::string historyPath_;
    std::unique_ptr<CarDb> carDb_;
    VehicleHost* host_ = nullptr;
    int command_ = 0;
    CoverageCallback coverage_;
};

}  // namespace kez
