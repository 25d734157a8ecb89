#include "data/CurrentVehicle.h"

#include "data/CarHistory.h"
#include "data/DataFolders.h"
#include "data/EngineAnalyzer.h"
#include "data/KezException.h"

namespace kez {

CurrentVehicle::CurrentVehicle(const std::string& carFilePath, const std::string& historyPath)
    : carFilePath_(carFilePath.empty() ? ".\\brimolt.car" : carFilePath),
      historyPath_(historyPath),
      carDb_(std::make_unique<CarDb>(carFilePath_))
{
}

void CurrentVehicle::setNotify(VehicleHost* host, int command)
{
    host_ = host;
    command_ = command;
}

void CurrentVehicle::setCar(const Car& car, CarHistory* history, bool addToHistory)
{
    if (car.carId == 0)
        return;
    car_ = car;
    if (addToHistory) {
        try {
            if (history) {
                history->add(car);
            } else {
                CarHistory own(historyPath_);
                own.add(car);
            }
        } catch (const CarDbErr& e) {
            e.report();
        }
    }
    if (host_)
        host_->postCommand(command_);
    exportToAnalyzer(car.carId);
}

std::int32_t CurrentVehicle::selectById(const Car& car, bool addToHistory)
{
    try {
        if (carDb_->find(car.carId, false).carId != car.carId)
            return 0;
        setCar(car, nullptr, addToHistory);
        return car.carId;
    } catch (const CarDbErr&) {
        return 0;
    }
}

void CurrentVehicle::setCarFile(const std::string& path)
{
    carFilePath_ = path;
    carDb_ = std::make_unique<CarDb>(carFilePath_);
}

bool CurrentVehicle::prepareChoice()
{
    if (!host_)
        return true;
    try {
        host_->findCarFile(dataFilePath(LocalDataFolder, "brimolt.car"));
    } catch (const KezDbException& e) {
        if (e.code() != MessageCode::CarFileNotUpdated)
            throw;
        e.report();
        return false;
    }
    return true;
}

std::int32_t CurrentVehicle::chooseNew()
{
    if (!prepareChoice())
        return 0;
    CarHistory history(historyPath_);
    auto choice = vehicleChooser().chooseNew(*carDb_, history, car_, coverage_, false);
    if (choice.cleared)
        car_ = Car{};
    if (choice.car.carId != 0)
        setCar(choice.car, &history, true);
    return car_.carId;
}

std::int32_t CurrentVehicle::choosePrevious()
{
    if (!prepareChoice())
        return 0;
    CarHistory history(historyPath_);
    Car chosen = vehicleChooser().choosePrevious(*carDb_, history, coverage_, false);
    if (chosen.carId != 0)
        setCar(chosen, &history, true);
    return car_.carId;
}

}  // namespace kez
