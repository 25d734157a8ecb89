#pragma once
// What the vehicle classes need of the program around them, as interfaces the higher layers
// implement: the vehicle dialogs (VehicleChooser), the application (VehicleHost) and the list of
// data locations (DataLocations). Each has a headless default, so the vehicle layer runs and is
// tested without a window system.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/Car.h"

namespace kez {

class CarDb;
class CarHistory;
class SunVehicleMatch;

using CoverageCallback = std::function<void()>;

// The vehicle dialogs. Each runs modally; the window system decides the layout (wide on screens
// of at least 1024 pixels). The defaults choose nothing.
class VehicleChooser {
public:
    struct NewCarChoice {
        Car car;               // car id 0: nothing chosen
        bool cleared = false;  // the user cleared the current vehicle
    };

    virtual ~VehicleChooser() = default;

    // The new-vehicle dialog (year, make, model, engine), opened on `start`.
    virtual NewCarChoice chooseNew(CarDb& db, CarHistory& history, const Car& start,
                                   const CoverageCallback& coverage, bool previousDisabled);
    // The previous-vehicle dialog over the history (and the engine analyzer's vehicle).
    virtual Car choosePrevious(CarDb& db, CarHistory& history, const CoverageCallback& coverage,
                               bool newDisabled);
    // The remapping dialog over vehicle descriptions: the chosen index, or -1 when cancelled.
    virtual int chooseRemapped(const std::vector<std::string>& descriptions);
    // The engine analyzer's vehicle wizard over the match: the chosen car id, or 0.
    virtual std::int32_t chooseAnalyzerVehicle(SunVehicleMatch& match);
};

// The process-wide chooser; null restores the default.
VehicleChooser& vehicleChooser();
void setVehicleChooser(VehicleChooser* chooser);

// The application as the current vehicle sees it.
class VehicleHost {
public:
    virtual ~VehicleHost() = default;
    // Posts the command to the main window (WM_COMMAND, posted: it is handled after the caller
    // returns).
    virtual void postCommand(int command) = 0;
    // Called before a vehicle dialog with the local vehicle file's path, so the application can
    // bring that file up to date; may throw KezDbException 2033.
    virtual void findCarFile(const std::string& path) = 0;
};

// The configured data locations, in list order.
class DataLocations {
public:
    virtual ~DataLocations() = default;
    virtual int count() = 0;
    // The location's path joined with a name; every file on a location is addressed this way.
    virtual std::string joinPath(int location, const std::string& name) = 0;
    // The local cached copy of the location's vehicle index (copied on demand), or empty for a
    // location that is not cached.
    virtual std::string cachedIndexPath(int location) = 0;
};

// Data locations given as paths, none cached (for tools and tests).
class FolderLocations : public DataLocations {
public:
    explicit FolderLocations(std::vector<std::string> paths = {}) : paths_(std::move(paths)) {}
    int count() override { return static_cast<int>(paths_.size()); }
    std::string joinPath(int location, const std::string& name) override;
    std::string cachedIndexPath(int) override { return {}; }

private:
    std::vector<std::string> paths_;
};

// Joins a location path and a name: one separator between a path ending in '\' and a name
// beginning with one, a '\' after a bare drive ("d:"); otherwise the two are put together as they
// are, so names are given with their leading '\' ("\main.car").
std::string joinLocationPath(const std::string& path, const std::string& name);

// The process-wide data locations; null restores the default, the connection manager's list.
DataLocations& dataLocations();
void setDataLocations(DataLocations* locations);

}  // namespace kez
